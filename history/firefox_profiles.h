#pragma once

#include <filesystem>
#include <vector>

namespace kelmora::history {

// Profile folders of Firefox and LibreWolf under `home`, as listed by installs.ini and
// profiles.ini in each place they keep them: ~/.mozilla/firefox and ~/.config/mozilla/firefox,
// the same inside the snap (~/snap/firefox/common) and the flatpak
// (~/.var/app/org.mozilla.firefox), and LibreWolf's ~/.librewolf and
// ~/.config/librewolf/librewolf, also inside its flatpak. Each folder appears once, even when
// several files or locations name it; folders that are listed but do not exist are left out.
std::vector<std::filesystem::path> FindFirefoxProfiles(const std::filesystem::path& home);

} // namespace kelmora::history
