#include "history/history_database.h"

#include "history/history_error.h"
#include "history/regular_file.h"
#include "history/sqlite_uri.h"

#include <sqlite3.h>

#include <array>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace kelmora::history {
namespace fs = std::filesystem;
namespace {

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

enum class OpenMode {
    // Normal read-only access that sees a running browser's latest writes. The shared-memory
    // index is mapped read-only so that reading never rewrites the browser's -shm file.
    kShared,
    // Reads the database file as it stands, without locks and without looking at a WAL.
    kImmutable,
};

std::string_view UriQuery(OpenMode mode) {
    return mode == OpenMode::kShared ? "mode=ro&readonly_shm=1" : "mode=ro&immutable=1";
}

bool Exists(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

// True when the database header says the file is in WAL mode (read and write versions 2).
bool IsWalDatabase(const fs::path& file) {
    std::array<char, 20> header{};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(header.data(), header.size())) {
        return false;
    }
    constexpr std::string_view kMagic("SQLite format 3\0", 16);
    return std::string_view(header.data(), kMagic.size()) == kMagic && header[18] == 2 &&
           header[19] == 2;
}

// The files SQLite may open beside a database: its WAL, the WAL's index and its journal.
constexpr std::array<std::string_view, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

OpenMode FirstOpenMode(const fs::path& file) {
    if (!IsWalDatabase(file)) {
        return OpenMode::kShared;
    }
    // Without both files nothing is waiting in a WAL, and a read-only connection would create
    // the missing ones beside the database (and leave them there).
    fs::path wal = file;
    wal += "-wal";
    fs::path shm = file;
    shm += "-shm";
    return Exists(wal) && Exists(shm) ? OpenMode::kShared : OpenMode::kImmutable;
}

struct QueryResult {
    int code = SQLITE_OK;
    std::string message;
    std::vector<TypedVisit> visits;
};

QueryResult Failure(int code, sqlite3* db) {
    return {code, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code), {}};
}

std::int64_t ToUnixMicros(sqlite3_stmt* stmt, int column, std::int64_t epoch_offset_us) {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) {
        return kUnknownVisitTime;
    }
    const std::int64_t value = sqlite3_column_int64(stmt, column);
    if (value < std::numeric_limits<std::int64_t>::min() + epoch_offset_us) {
        return kUnknownVisitTime;
    }
    return value - epoch_offset_us;
}

QueryResult RunQuery(const fs::path& file, OpenMode mode, const TypedUrlSource& source) {
    const std::string uri = SqliteFileUri(file, UriQuery(mode));
    sqlite3* raw_db = nullptr;
    const int open_rc =
        sqlite3_open_v2(uri.c_str(), &raw_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Connection db(raw_db);
    if (open_rc != SQLITE_OK) {
        return Failure(open_rc, db.get());
    }
    sqlite3_extended_result_codes(db.get(), 1);

    sqlite3_stmt* raw_stmt = nullptr;
    const int prepare_rc = sqlite3_prepare_v2(
        db.get(), source.sql.data(), static_cast<int>(source.sql.size()), &raw_stmt, nullptr);
    Statement stmt(raw_stmt);
    if (prepare_rc != SQLITE_OK) {
        return Failure(prepare_rc, db.get());
    }

    QueryResult result;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        const int size = sqlite3_column_bytes(stmt.get(), 0);
        if (text == nullptr || size <= 0) {
            continue;
        }
        result.visits.push_back({std::string(text, static_cast<std::size_t>(size)),
                                 ToUnixMicros(stmt.get(), 1, source.epoch_offset_us)});
    }
    if (rc != SQLITE_DONE) {
        return Failure(rc, db.get());
    }
    return result;
}

// Failures that come from how the database is shared with a running browser rather than from
// its content: another connection holds a lock, or reading it consistently would need a write
// (recovering a WAL index or rolling back a journal) that a read-only connection may not do.
bool IsSharingFailure(int code) {
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return true;
    default:
        return false;
    }
}

bool IsAccessFailure(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH;
}

} // namespace

std::vector<TypedVisit> ReadTypedVisits(const fs::path& file, const TypedUrlSource& source) {
    if (!IsRegularFile(file)) {
        return {};
    }
    // SQLite opens these when they exist, and opening a pipe or a device waits or reads for
    // ever: such a database is not opened at all.
    for (const std::string_view suffix : kCompanionSuffixes) {
        fs::path companion = file;
        companion += suffix;
        if (!IsAbsentOrRegularFile(companion)) {
            throw HistoryError("Cannot read the " + std::string(source.browser) +
                               " history database \"" + file.string() + "\": \"" +
                               companion.string() + "\" is not a regular file");
        }
    }

    const OpenMode first = FirstOpenMode(file);
    QueryResult result = RunQuery(file, first, source);
    if (result.code != SQLITE_OK && first == OpenMode::kShared && IsSharingFailure(result.code)) {
        result = RunQuery(file, OpenMode::kImmutable, source);
    }
    if (result.code == SQLITE_OK) {
        return std::move(result.visits);
    }
    if (IsAccessFailure(result.code)) {
        return {};
    }
    throw HistoryError("Cannot read the " + std::string(source.browser) + " history database \"" +
                       file.string() + "\": " + result.message);
}

} // namespace kelmora::history
