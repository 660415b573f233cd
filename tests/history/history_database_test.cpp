#include "history/history_database.h"
#include "history/typed_history.h"

#include "tests/history/history_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>

namespace kelmora::history {
namespace {
namespace fs = std::filesystem;
using namespace testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::string> Urls(const std::vector<TypedVisit>& visits) {
    std::vector<std::string> urls;
    for (const auto& visit : visits) {
        urls.push_back(visit.url);
    }
    return urls;
}

fs::path Beside(const fs::path& db, const char* suffix) {
    fs::path path = db;
    path += suffix;
    return path;
}

class HistoryDatabaseTest : public ::testing::Test {
protected:
    testing_support::TTempFolder temp_;
    fs::path dir_ = fs::path(temp_.Path());
};

TEST_F(HistoryDatabaseTest, ConvertsEachBrowsersClockToUnixMicroseconds) {
    WriteFirefoxDb(dir_ / "places.sqlite", {{"https://f/", 1'700'000'000'000'000}});
    WriteChromiumDb(dir_ / "History", {{"https://c/", 13'344'473'600'000'000}});

    EXPECT_THAT(ReadTypedVisits(dir_ / "places.sqlite", kFirefoxTypedUrls),
                ElementsAre(TypedVisit{"https://f/", 1'700'000'000'000'000}));
    EXPECT_THAT(ReadTypedVisits(dir_ / "History", kChromiumTypedUrls),
                ElementsAre(TypedVisit{"https://c/", 1'700'000'000'000'000}));
}

TEST_F(HistoryDatabaseTest, ReadsDatabaseThatAnotherConnectionHoldsLocked) {
    const fs::path file = dir_ / "History";
    WriteChromiumDb(file, {{"https://a/", ChromiumTime(2)}, {"https://b/", ChromiumTime(1)}});
    TestDb browser(file);
    browser.Exec("BEGIN EXCLUSIVE");
    browser.Exec("UPDATE urls SET title = 'changed'");
    const Listing before = ListTree(dir_);

    EXPECT_THAT(Urls(ReadTypedVisits(file, kChromiumTypedUrls)),
                ElementsAre("https://a/", "https://b/"));
    EXPECT_EQ(ListTree(dir_), before);
    browser.Exec("ROLLBACK");
}

TEST_F(HistoryDatabaseTest, ReadsClosedWalDatabaseWithoutCreatingFiles) {
    const fs::path file = dir_ / "places.sqlite";
    WriteFirefoxDb(file, {{"https://a/", 2}, {"https://b/", 1}}, /*wal=*/true);
    ASSERT_FALSE(fs::exists(Beside(file, "-wal")));
    const Listing before = ListTree(dir_);

    EXPECT_THAT(Urls(ReadTypedVisits(file, kFirefoxTypedUrls)),
                ElementsAre("https://a/", "https://b/"));
    EXPECT_EQ(ListTree(dir_), before);
}

// A running Firefox: WAL mode, with its newest rows still only in the -wal file.
class LiveWalTest : public HistoryDatabaseTest {
protected:
    void SetUp() override {
        WriteFirefoxDb(file_, {{"https://old/", 1}}, /*wal=*/true);
        browser_ = std::make_unique<TestDb>(file_);
        browser_->Exec("PRAGMA wal_autocheckpoint = 0");
        InsertFirefoxRows(*browser_, {{"https://new/", 2}});
        ASSERT_TRUE(fs::exists(Beside(file_, "-wal")));
        ASSERT_TRUE(fs::exists(Beside(file_, "-shm")));
    }

    fs::path file_ = dir_ / "places.sqlite";
    std::unique_ptr<TestDb> browser_;
};

TEST_F(LiveWalTest, SeesRowsNotYetCheckpointedAndChangesNothing) {
    const Listing before = ListTree(dir_);

    EXPECT_THAT(Urls(ReadTypedVisits(file_, kFirefoxTypedUrls)),
                ElementsAre("https://new/", "https://old/"));
    EXPECT_EQ(ListTree(dir_), before);
}

TEST_F(LiveWalTest, ReadsWalFilesLeftByACrashedBrowserWithoutRebuildingThem) {
    // Copies of the live files are what a browser that died leaves behind: no process holds
    // them, so a normal reader would rebuild the -shm index on opening.
    const fs::path crashed = dir_ / "crashed";
    fs::create_directory(crashed);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::copy_file(Beside(file_, suffix), Beside(crashed / "places.sqlite", suffix));
    }
    browser_.reset();
    const Listing before = ListTree(crashed);

    EXPECT_THAT(Urls(ReadTypedVisits(crashed / "places.sqlite", kFirefoxTypedUrls)),
                ElementsAre("https://new/", "https://old/"));
    EXPECT_EQ(ListTree(crashed), before);
}

TEST_F(HistoryDatabaseTest, ReadsWalDatabaseHeldInExclusiveLockingMode) {
    // Firefox may keep places.sqlite in exclusive locking mode: the -wal file exists, there is
    // no -shm file, and other connections cannot take even a read lock.
    const fs::path file = dir_ / "places.sqlite";
    WriteFirefoxDb(file, {{"https://old/", 1}}, /*wal=*/true);
    TestDb browser(file);
    browser.Exec("PRAGMA locking_mode = EXCLUSIVE");
    InsertFirefoxRows(browser, {{"https://new/", 2}});
    ASSERT_TRUE(fs::exists(Beside(file, "-wal")));
    const Listing before = ListTree(dir_);

    EXPECT_THAT(Urls(ReadTypedVisits(file, kFirefoxTypedUrls)), Contains("https://old/"));
    EXPECT_EQ(ListTree(dir_), before);
}

TEST_F(HistoryDatabaseTest, DamagedDatabaseThrowsNamingTheFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"text file", [](const fs::path& f) { WriteFile(f, std::string(4096, 'x')); }},
        {"empty file", [](const fs::path& f) { WriteFile(f, ""); }},
        {"other tables only",
         [](const fs::path& f) { TestDb(f).Exec("CREATE TABLE moz_bookmarks (id INTEGER)"); }},
        {"table without the typed column",
         [](const fs::path& f) {
             TestDb(f).Exec("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, "
                            "last_visit_date INTEGER)");
         }},
        {"damaged table page",
         [](const fs::path& f) {
             WriteFirefoxDb(f, {{"https://a/", 1}});
             const auto page_size = 4096;
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(page_size); // page 2 holds moz_places
             const std::string garbage(page_size, '\xA5');
             io.write(garbage.data(), garbage.size());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / (std::string(c.name) + ".sqlite");
        c.make(file);
        try {
            ReadTypedVisits(file, kFirefoxTypedUrls);
            ADD_FAILURE() << "expected HistoryError";
        } catch (const HistoryError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
        }
    }
}

TEST_F(HistoryDatabaseTest, UnreadableDatabaseYieldsNothing) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not apply to root";
    }
    const fs::path file = dir_ / "History";
    WriteChromiumDb(file, {{"https://a/", ChromiumTime(1)}});
    fs::permissions(file, fs::perms::none);

    EXPECT_THAT(ReadTypedVisits(file, kChromiumTypedUrls), IsEmpty());
}

} // namespace
} // namespace kelmora::history
