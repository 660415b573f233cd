#pragma once

#include "history/typed_visit.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace kelmora::history {

// Where one browser keeps its typed addresses: a query yielding (url, last visit time) rows,
// newest first, and the start of the browser's clock counted in microseconds before 1970.
struct TypedUrlSource {
    std::string_view browser; // named in error messages
    std::string_view sql;
    std::int64_t epoch_offset_us;
};

inline constexpr TypedUrlSource kFirefoxTypedUrls{
    "Firefox",
    "SELECT url, last_visit_date FROM moz_places WHERE typed = 1"
    " ORDER BY last_visit_date DESC, rowid DESC",
    0,
};

// Chromium counts from 1601-01-01 UTC.
inline constexpr TypedUrlSource kChromiumTypedUrls{
    "Chromium",
    "SELECT url, last_visit_time FROM urls WHERE typed_count > 0"
    " ORDER BY last_visit_time DESC, rowid DESC",
    11644473600000000,
};

// Typed addresses from the history database `file`, newest first, with empty addresses left
// out and times converted to microseconds since 1970. A missing or unreadable file yields
// nothing; a file that is not a readable history database throws HistoryError naming it.
//
// The database is opened read-only, and so that nothing is ever created or changed beside it:
// - a WAL-mode database is read through its existing -wal and -shm files with a read-only
//   shared-memory index, or, when either file is missing, as immutable (opening it otherwise
//   would create both files);
// - a database that a running browser holds locked is read again as immutable.
std::vector<TypedVisit> ReadTypedVisits(const std::filesystem::path& file,
                                        const TypedUrlSource& source);

} // namespace kelmora::history
