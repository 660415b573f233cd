#pragma once

#include <filesystem>
#include <vector>

namespace kelmora::history {

// Profile folders of Chromium and Google Chrome under `home`: the folders "Default" and
// "Profile N" (N a number) in ~/.config/chromium and ~/.config/google-chrome. Within each
// browser "Default" comes first, then the numbered profiles in numeric order.
std::vector<std::filesystem::path> FindChromiumProfiles(const std::filesystem::path& home);

} // namespace kelmora::history
