#pragma once

#include <filesystem>
#include <vector>

namespace kelmora::history {

// Profile folders of Firefox under `home`, as listed by installs.ini and profiles.ini in
// ~/.mozilla/firefox and ~/.config/mozilla/firefox. Each folder appears once, even when both
// files or both locations name it; folders that are listed but do not exist are left out.
std::vector<std::filesystem::path> FindFirefoxProfiles(const std::filesystem::path& home);

} // namespace kelmora::history
