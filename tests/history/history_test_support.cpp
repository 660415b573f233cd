#include "tests/history/history_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kelmora::history {
void PrintTo(const TypedVisit& visit, std::ostream* os) {
    *os << "{\"" << visit.url << "\", " << visit.last_visit_us << "}";
}
} // namespace kelmora::history

namespace kelmora::history::testing {
namespace fs = std::filesystem;

TestDb::TestDb(const fs::path& file) {
    const int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errstr(rc);
    }
}

TestDb::~TestDb() {
    if (sqlite3_close(db_) != SQLITE_OK) {
        ADD_FAILURE() << "cannot close test database: " << sqlite3_errmsg(db_);
    }
}

void TestDb::Exec(std::string_view sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (error != nullptr ? error : "?");
    }
    sqlite3_free(error);
}

std::int64_t ChromiumTime(std::int64_t unix_us) {
    return unix_us + 11644473600000000;
}

void CreateFirefoxSchema(TestDb& db) {
    db.Exec("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR,"
            " rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0,"
            " hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL,"
            " frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER, guid TEXT)");
}

void CreateChromiumSchema(TestDb& db) {
    db.Exec("CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT, url LONGVARCHAR,"
            " title LONGVARCHAR, visit_count INTEGER DEFAULT 0 NOT NULL,"
            " typed_count INTEGER DEFAULT 0 NOT NULL, last_visit_time INTEGER NOT NULL,"
            " hidden INTEGER DEFAULT 0 NOT NULL)");
}

namespace {

void InsertRows(TestDb& db, const char* sql, const std::vector<HistoryRow>& rows) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db.get());
    for (const auto& row : rows) {
        if (row.url) {
            sqlite3_bind_text(stmt, 1, row.url->data(), static_cast<int>(row.url->size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt, 1);
        }
        if (row.visit_us) {
            sqlite3_bind_int64(stmt, 2, *row.visit_us);
        } else {
            sqlite3_bind_null(stmt, 2);
        }
        sqlite3_bind_int(stmt, 3, row.typed);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.get());
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

} // namespace

void InsertFirefoxRows(TestDb& db, const std::vector<HistoryRow>& rows) {
    InsertRows(db, "INSERT INTO moz_places (url, last_visit_date, typed) VALUES (?, ?, ?)", rows);
}

void InsertChromiumRows(TestDb& db, const std::vector<HistoryRow>& rows) {
    InsertRows(db, "INSERT INTO urls (url, last_visit_time, typed_count) VALUES (?, ?, ?)", rows);
}

void WriteFirefoxDb(const fs::path& file, const std::vector<HistoryRow>& rows, bool wal) {
    TestDb db(file);
    if (wal) {
        db.Exec("PRAGMA journal_mode=WAL");
    }
    CreateFirefoxSchema(db);
    InsertFirefoxRows(db, rows);
}

void WriteChromiumDb(const fs::path& file, const std::vector<HistoryRow>& rows) {
    TestDb db(file);
    CreateChromiumSchema(db);
    InsertChromiumRows(db, rows);
}

void WriteFile(const fs::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << file;
}

std::vector<fs::path> MakeFirefoxProfiles(const fs::path& home,
                                          const std::vector<std::string>& names,
                                          std::string_view folder) {
    const fs::path root = home / folder;
    fs::create_directories(root);
    std::string profiles = "[General]\nStartWithLastProfile=1\nVersion=2\n\n";
    std::vector<fs::path> dirs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        profiles += "[Profile" + std::to_string(i) + "]\nName=p" + std::to_string(i) +
                    "\nIsRelative=1\nPath=" + names[i] + "\n\n";
        dirs.push_back(root / names[i]);
        fs::create_directories(dirs.back());
    }
    WriteFile(root / "profiles.ini", profiles);
    if (!names.empty()) {
        WriteFile(root / "installs.ini",
                  "[4F96D1932A9F858E]\nDefault=" + names.front() + "\nLocked=1\n");
    }
    return dirs;
}

fs::path MakeChromiumProfile(const fs::path& home, std::string_view browser,
                             std::string_view profile) {
    const fs::path dir = home / ".config" / browser / profile;
    fs::create_directories(dir);
    return dir;
}

void PrintTo(const EntryState& state, std::ostream* os) {
    *os << "{type " << static_cast<int>(state.type) << ", size " << state.size << ", mtime "
        << state.mtime.time_since_epoch().count() << "}";
}

Listing ListTree(const fs::path& dir) {
    Listing listing;
    const auto add = [&listing, &dir](const fs::path& entry) {
        std::error_code ec;
        const auto status = fs::symlink_status(entry, ec);
        const bool regular = status.type() == fs::file_type::regular;
        listing[entry.lexically_relative(dir).string()] = {
            status.type(), regular ? fs::file_size(entry, ec) : 0, fs::last_write_time(entry, ec)};
    };
    add(dir);
    for (const auto& entry :
         fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied)) {
        add(entry.path());
    }
    return listing;
}

} // namespace kelmora::history::testing
