#pragma once

#include <filesystem>
#include <vector>

namespace kelmora::history {

// Profile folders of the browsers built on Chromium under `home`: Chromium (~/.config/chromium,
// the snap's ~/snap/chromium/common/chromium, the flatpak's
// ~/.var/app/org.chromium.Chromium/config/chromium), Google Chrome (~/.config/google-chrome),
// Brave (~/.config/BraveSoftware/Brave-Browser), Vivaldi (~/.config/vivaldi), Microsoft Edge
// (~/.config/microsoft-edge) and Opera (~/.config/opera, itself the profile). In each folder:
// "Default" first, then "Profile N" (N a number) in numeric order, then the other folders that
// its Local State file lists in profile.info_cache, each once.
std::vector<std::filesystem::path> FindChromiumProfiles(const std::filesystem::path& home);

} // namespace kelmora::history
