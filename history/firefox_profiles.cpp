#include "history/firefox_profiles.h"

#include "history/ini_file.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace kelmora::history {
namespace fs = std::filesystem;
namespace {

// A path from profiles.ini or installs.ini: relative ones are relative to the folder holding
// the file. profiles.ini says which with IsRelative=; when it does not, the path itself tells.
fs::path ResolveProfilePath(const fs::path& root, const std::string& value,
                            const std::optional<std::string>& is_relative) {
    const fs::path path(value);
    const bool relative = is_relative ? *is_relative != "0" : path.is_relative();
    return relative ? root / path : path;
}

class ProfileCollector {
public:
    void Add(const fs::path& dir) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            return;
        }
        // Two locations may be the same folder through a symbolic link; compare real paths.
        fs::path key = fs::weakly_canonical(dir, ec);
        if (ec) {
            key = dir.lexically_normal();
        }
        if (seen_.insert(key).second) {
            profiles_.push_back(dir);
        }
    }

    std::vector<fs::path> Take() { return std::move(profiles_); }

private:
    std::set<fs::path> seen_;
    std::vector<fs::path> profiles_;
};

// The folders holding installs.ini and profiles.ini, below the home folder. Firefox 147 and
// later make new profiles in the XDG configuration folder, older ones in ~/.mozilla; the snap
// and the flatpak keep both kinds in their own folders (the flatpak's configuration folder is
// config/, without a dot). LibreWolf keeps the same files in ~/.librewolf, or in its XDG folder.
constexpr std::array<std::string_view, 10> kFirefoxRoots = {
    ".mozilla/firefox",
    ".config/mozilla/firefox",
    "snap/firefox/common/.mozilla/firefox",
    "snap/firefox/common/.config/mozilla/firefox",
    ".var/app/org.mozilla.firefox/.mozilla/firefox",
    ".var/app/org.mozilla.firefox/config/mozilla/firefox",
    ".librewolf",
    ".config/librewolf/librewolf",
    ".var/app/io.gitlab.librewolf-community/.librewolf",
    ".var/app/io.gitlab.librewolf-community/config/librewolf/librewolf",
};

void CollectFromRoot(const fs::path& root, ProfileCollector& out) {
    // installs.ini names the profile each Firefox installation uses by default; Firefox keeps a
    // copy of the same sections, named [Install...], in profiles.ini.
    if (const auto installs = IniFile::Load(root / "installs.ini")) {
        for (const auto& section : installs->sections()) {
            if (const auto dir = section.Value("Default"); dir && !dir->empty()) {
                out.Add(ResolveProfilePath(root, *dir, std::nullopt));
            }
        }
    }
    if (const auto profiles = IniFile::Load(root / "profiles.ini")) {
        for (const auto& section : profiles->sections()) {
            if (section.name.starts_with("Install")) {
                if (const auto dir = section.Value("Default"); dir && !dir->empty()) {
                    out.Add(ResolveProfilePath(root, *dir, std::nullopt));
                }
            } else if (const auto dir = section.Value("Path"); dir && !dir->empty()) {
                // In a [Profile...] section Default=1 only marks the default profile.
                out.Add(ResolveProfilePath(root, *dir, section.Value("IsRelative")));
            }
        }
    }
}

} // namespace

std::vector<fs::path> FindFirefoxProfiles(const fs::path& home) {
    ProfileCollector collector;
    for (const std::string_view root : kFirefoxRoots) {
        CollectFromRoot(home / root, collector);
    }
    return collector.Take();
}

} // namespace kelmora::history
