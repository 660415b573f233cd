#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmora::history {

// Error for a history database that exists but cannot be read as one (corrupt, not SQLite,
// wrong schema). The message names the file.
class HistoryError : public std::runtime_error {
    using runtime_error::runtime_error;
};

// Typed addresses of every Firefox and Chromium/Chrome profile under `home`, newest first, merged,
// without duplicates (first = newest occurrence wins), at most `limit`.
//
// Browser folders, profiles or databases that are missing or unreadable contribute nothing. The
// databases are opened read-only and nothing is written beside them, even while a browser is
// running and holds them locked. Throws HistoryError for a database that is present but damaged.
std::vector<std::string> ReadTypedUrls(const std::filesystem::path& home, std::size_t limit = 50);

} // namespace kelmora::history
