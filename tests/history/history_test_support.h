#pragma once

#include "history/typed_visit.h"
#include "tests/support/temp_folder.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kelmora::history {
void PrintTo(const TypedVisit& visit, std::ostream* os);
} // namespace kelmora::history

namespace kelmora::history::testing {

// A read-write connection to a test database; every call fails the test on an SQLite error.
class TestDb {
public:
    explicit TestDb(const std::filesystem::path& file);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    void Exec(std::string_view sql);
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// A row of a browser's history table. `visit_us` is in the browser's own clock for Chromium
// (see ChromiumTime) and in microseconds since 1970 for Firefox; nullopt stores NULL.
struct HistoryRow {
    std::optional<std::string> url;
    std::optional<std::int64_t> visit_us;
    int typed = 1; // Firefox: the typed flag; Chromium: typed_count
};

std::int64_t ChromiumTime(std::int64_t unix_us);

// Creates the table of each browser with its usual columns and inserts `rows`.
void CreateFirefoxSchema(TestDb& db);
void CreateChromiumSchema(TestDb& db);
void InsertFirefoxRows(TestDb& db, const std::vector<HistoryRow>& rows);
void InsertChromiumRows(TestDb& db, const std::vector<HistoryRow>& rows);

// Writes a complete database file and closes it. `wal` leaves the file in WAL mode.
void WriteFirefoxDb(const std::filesystem::path& file, const std::vector<HistoryRow>& rows,
                    bool wal = false);
void WriteChromiumDb(const std::filesystem::path& file, const std::vector<HistoryRow>& rows);

void WriteFile(const std::filesystem::path& file, std::string_view content);

// Creates profiles.ini in `root` (below `home`) listing the relative profile folders `names`
// (created too), plus an installs.ini naming the first as default. Returns the folders.
std::vector<std::filesystem::path> MakeFirefoxProfiles(const std::filesystem::path& home,
                                                       const std::vector<std::string>& names,
                                                       std::string_view root = ".mozilla/firefox");

// Creates ~/.config/<browser>/<profile> and returns it.
std::filesystem::path MakeChromiumProfile(const std::filesystem::path& home,
                                          std::string_view browser = "chromium",
                                          std::string_view profile = "Default");

// Every entry below `dir` with its type, size and modification time, to show that reading
// changed nothing (a folder's time changes when a file is created or removed in it).
struct EntryState {
    std::filesystem::file_type type;
    std::uintmax_t size;
    std::filesystem::file_time_type mtime;

    friend bool operator==(const EntryState&, const EntryState&) = default;
};
void PrintTo(const EntryState& state, std::ostream* os);
using Listing = std::map<std::string, EntryState>;
Listing ListTree(const std::filesystem::path& dir);

// The folders below the home folder where the Firefox-family browsers keep installs.ini and
// profiles.ini, as the browsers document them: classic, XDG, snap and flatpak folders of
// Firefox and LibreWolf.
inline constexpr const char* FirefoxFamilyRoots[] = {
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

} // namespace kelmora::history::testing
