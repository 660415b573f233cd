#pragma once

#include "history/history_error.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelmora::history {

// Told of each damaged database, which is skipped; the default writes its error on standard
// error.
using SkippedDatabase = std::function<void(const HistoryError&)>;
void ReportOnStandardError(const HistoryError& error);

// Typed addresses of every Firefox and Chromium/Chrome profile under `home`, newest first, merged,
// without duplicates (first = newest occurrence wins), at most `limit`.
//
// Browser folders, profiles or databases that are missing or unreadable contribute nothing. The
// databases are opened read-only and nothing is written beside them, even while a browser is
// running and holds them locked. A database that is present but damaged (or has a pipe or a
// device beside it where SQLite would look) contributes nothing either and is reported to
// `skipped`; the other profiles' addresses are still read.
std::vector<std::string> ReadTypedUrls(const std::filesystem::path& home, std::size_t limit = 50,
                                       const SkippedDatabase& skipped = ReportOnStandardError);

} // namespace kelmora::history
