#include "history/chromium_profiles.h"

#include <algorithm>
#include <cstdint>
#include <optional>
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

void CollectFromRoot(const fs::path& root, std::vector<fs::path>& out) {
    std::vector<std::pair<std::uint64_t, fs::path>> found;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const auto rank = ProfileRank(it->path().filename().string());
        std::error_code type_ec;
        if (rank && it->is_directory(type_ec)) {
            found.emplace_back(*rank, it->path());
        }
    }
    std::sort(found.begin(), found.end());
    for (auto& [rank, path] : found) {
        out.push_back(std::move(path));
    }
}

} // namespace

std::vector<fs::path> FindChromiumProfiles(const fs::path& home) {
    std::vector<fs::path> profiles;
    for (const auto* root : {".config/chromium", ".config/google-chrome"}) {
        CollectFromRoot(home / root, profiles);
    }
    return profiles;
}

} // namespace kelmora::history
