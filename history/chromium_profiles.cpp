#include "history/chromium_profiles.h"

#include "history/regular_file.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace kelmora::history {
namespace fs = std::filesystem;
namespace {

// Sort rank of a profile folder name: 0 for "Default", N + 1 for "Profile N", nullopt for any
// other folder (such as "System Profile", "Guest Profile" or the browser's own data folders).
std::optional<std::uint64_t> ProfileRank(std::string_view name) {
    if (name == "Default") {
        return 0;
    }
    constexpr std::string_view kPrefix = "Profile ";
    if (!name.starts_with(kPrefix) || name.size() == kPrefix.size() ||
        name.size() > kPrefix.size() + 18) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (const char c : name.substr(kPrefix.size())) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number + 1;
}

// The user data folders of the browsers built on Chromium, below the home folder, and whether
// the folder is itself a profile: Opera keeps its one profile's files at the top of its folder.
struct ChromiumRoot {
    std::string_view path;
    bool folder_is_profile;
};
constexpr std::array<ChromiumRoot, 8> kChromiumRoots = {{
    {".config/chromium", false},
    {".config/google-chrome", false},
    {"snap/chromium/common/chromium", false},
    {".var/app/org.chromium.Chromium/config/chromium", false},
    {".config/BraveSoftware/Brave-Browser", false},
    {".config/vivaldi", false},
    {".config/microsoft-edge", false},
    {".config/opera", true},
}};

// A profile name from Local State names a folder directly inside the user data folder: one
// path component, never a way out of it.
bool IsFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The profile folders that the browser lists in its Local State file: the keys of the object
// profile.info_cache. A file that is missing, too large, not a regular file or not JSON lists
// none.
std::vector<std::string> ListedProfiles(const fs::path& root) {
    // Local State is a few kilobytes, even with many profiles.
    constexpr std::size_t kLimit = 8 << 20;
    const std::optional<std::string> text = ReadRegularFile(root / "Local State", kLimit);
    if (!text) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(text->data(), static_cast<qsizetype>(text->size())));
    const QJsonObject cache = document.object()
                                  .value(QLatin1String("profile"))
                                  .toObject()
                                  .value(QLatin1String("info_cache"))
                                  .toObject();
    std::vector<std::string> names;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        names.push_back(it.key().toStdString());
    }
    return names;
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void CollectFromRoot(const ChromiumRoot& root, const fs::path& dir, std::vector<fs::path>& out) {
    if (root.folder_is_profile && IsFolder(dir)) {
        out.push_back(dir);
    }
    std::vector<std::pair<std::uint64_t, fs::path>> found;
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto rank = ProfileRank(name);
        std::error_code type_ec;
        if (rank && it->is_directory(type_ec)) {
            found.emplace_back(*rank, it->path());
            names.insert(name);
        }
    }
    std::sort(found.begin(), found.end());
    for (auto& [rank, path] : found) {
        out.push_back(std::move(path));
    }
    for (const std::string& name : ListedProfiles(dir)) {
        if (IsFolderName(name) && IsFolder(dir / name) && names.insert(name).second) {
            out.push_back(dir / name);
        }
    }
}

} // namespace

std::vector<fs::path> FindChromiumProfiles(const fs::path& home) {
    std::vector<fs::path> profiles;
    for (const ChromiumRoot& root : kChromiumRoots) {
        CollectFromRoot(root, home / root.path, profiles);
    }
    return profiles;
}

} // namespace kelmora::history
