#include "history/typed_history.h"

#include "tests/history/history_test_support.h"
#include "tests/support/watchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>

namespace kelmora::history {
namespace {
namespace fs = std::filesystem;
using namespace testing;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Microseconds since 1970 for `minutes` after a fixed day in 2023.
std::int64_t At(std::int64_t minutes) {
    return 1'700'000'000'000'000 + minutes * 60'000'000;
}

class TypedHistoryTest : public ::testing::Test {
protected:
    testing_support::TTempFolder temp_;
    fs::path home_ = fs::path(temp_.Path()) / "home";
};

TEST_F(TypedHistoryTest, MergesTypedUrlsOfAllBrowsersNewestFirst) {
    const auto firefox = MakeFirefoxProfiles(home_, {"k2j4.default-release"});
    WriteFirefoxDb(firefox[0] / "places.sqlite", {
                                                     {"https://a.example/", At(5)},
                                                     {"https://clicked.example/", At(100), 0},
                                                     {"https://c.example/", At(1)},
                                                 });
    WriteChromiumDb(MakeChromiumProfile(home_) / "History",
                    {
                        {"https://b.example/", ChromiumTime(At(3)), 3},
                        {"https://linked.example/", ChromiumTime(At(200)), 0},
                        {"https://d.example/", ChromiumTime(At(10))},
                    });
    WriteChromiumDb(MakeChromiumProfile(home_, "google-chrome", "Profile 2") / "History",
                    {{"https://e.example/", ChromiumTime(At(4))}});
    const Listing before = ListTree(home_);

    EXPECT_THAT(ReadTypedUrls(home_),
                ElementsAre("https://d.example/", "https://a.example/", "https://e.example/",
                            "https://b.example/", "https://c.example/"));
    EXPECT_EQ(ListTree(home_), before);
}

// Every browser layout at once, each with its own database file: one address each, at its own
// minute, plus one address that several browsers share. All come back newest first, once each,
// and nothing is written beside any of the databases.
TEST_F(TypedHistoryTest, EveryBrowserLayoutContributesMergedNewestFirst) {
    const char* chromiumProfiles[] = {
        ".config/chromium/Default",
        ".config/google-chrome/Profile 1",
        "snap/chromium/common/chromium/Default",
        ".var/app/org.chromium.Chromium/config/chromium/Default",
        ".config/BraveSoftware/Brave-Browser/Default",
        ".config/vivaldi/Default",
        ".config/microsoft-edge/Default",
        ".config/opera",
        ".config/microsoft-edge/Work", // listed only in Local State
    };
    fs::create_directories(home_ / ".config/microsoft-edge");
    WriteFile(home_ / ".config/microsoft-edge/Local State",
              R"({"profile":{"info_cache":{"Default":{},"Work":{}}}})");
    std::vector<std::string> expected;
    int minute = 0;
    const auto url = [&](const std::string& where) {
        expected.insert(expected.begin(),
                        "https://" + std::to_string(minute) + ".example/" + where);
        return expected.front();
    };
    for (const char* root : FirefoxFamilyRoots) {
        ++minute;
        const auto profile = MakeFirefoxProfiles(home_, {"p.default"}, root)[0];
        WriteFirefoxDb(profile / "places.sqlite",
                       {{url(root), At(minute)}, {"https://shared.example/", At(0)}});
    }
    for (const char* folder : chromiumProfiles) {
        ++minute;
        fs::create_directories(home_ / folder);
        WriteChromiumDb(home_ / folder / "History",
                        {{url(folder), ChromiumTime(At(minute))},
                         {"https://shared.example/", ChromiumTime(At(0))}});
    }
    expected.push_back("https://shared.example/");
    const Listing before = ListTree(home_);

    EXPECT_EQ(ReadTypedUrls(home_), expected);
    EXPECT_EQ(ListTree(home_), before);
}

TEST_F(TypedHistoryTest, KeepsEachUrlOnceAtItsNewestVisit) {
    const auto firefox = MakeFirefoxProfiles(home_, {"one", "two"});
    WriteFirefoxDb(firefox[0] / "places.sqlite",
                   {{"https://same.example/", At(1)}, {"https://x.example/", At(2)}});
    WriteFirefoxDb(firefox[1] / "places.sqlite", {{"https://same.example/", At(9)}});
    WriteChromiumDb(MakeChromiumProfile(home_) / "History",
                    {{"https://same.example/", ChromiumTime(At(5))},
                     {"https://y.example/", ChromiumTime(At(7))}});

    EXPECT_THAT(ReadTypedUrls(home_),
                ElementsAre("https://same.example/", "https://y.example/", "https://x.example/"));
}

TEST_F(TypedHistoryTest, ReturnsAtMostLimitNewestUrls) {
    // 60 addresses, alternating between the browsers minute by minute.
    std::vector<HistoryRow> firefox_rows;
    std::vector<HistoryRow> chromium_rows;
    std::vector<std::string> newest_first;
    for (int minute = 59; minute >= 0; --minute) {
        const std::string url = "https://site" + std::to_string(minute) + ".example/";
        newest_first.push_back(url);
        if (minute % 2 == 0) {
            firefox_rows.push_back({url, At(minute)});
        } else {
            chromium_rows.push_back({url, ChromiumTime(At(minute))});
        }
    }
    WriteFirefoxDb(MakeFirefoxProfiles(home_, {"p"})[0] / "places.sqlite", firefox_rows);
    WriteChromiumDb(MakeChromiumProfile(home_) / "History", chromium_rows);

    const auto first = [&](std::size_t n) {
        return std::vector<std::string>(newest_first.begin(), newest_first.begin() + n);
    };
    EXPECT_EQ(ReadTypedUrls(home_), first(50));
    EXPECT_EQ(ReadTypedUrls(home_, 3), first(3));
    EXPECT_EQ(ReadTypedUrls(home_, 1000), first(60));
    EXPECT_THAT(ReadTypedUrls(home_, 0), IsEmpty());
}

TEST_F(TypedHistoryTest, UrlsWithoutVisitTimeComeLast) {
    WriteFirefoxDb(MakeFirefoxProfiles(home_, {"p"})[0] / "places.sqlite",
                   {
                       {"https://undated-first-added.example/", std::nullopt},
                       {"https://recent.example/", At(0)},
                       {"https://undated-last-added.example/", std::nullopt},
                   });
    // Chromium stores 0 for a visit time it does not know: 1601, older than any real visit.
    WriteChromiumDb(MakeChromiumProfile(home_) / "History",
                    {
                        {"https://chromium-zero.example/", 0},
                        {"https://year-1990.example/", ChromiumTime(631'152'000'000'000)},
                    });

    EXPECT_THAT(ReadTypedUrls(home_),
                ElementsAre("https://recent.example/", "https://year-1990.example/",
                            "https://chromium-zero.example/", "https://undated-last-added.example/",
                            "https://undated-first-added.example/"));
}

TEST_F(TypedHistoryTest, ReturnsUrlsAsStoredAndSkipsEmptyOnes) {
    const std::string unicode = "https://\xE4\xBE\x8B\xE3\x81\x88.jp/\xC3\xBC?q=%E2%9C%93#frag";
    WriteFirefoxDb(MakeFirefoxProfiles(home_, {"p"})[0] / "places.sqlite",
                   {
                       {"", At(9)},
                       {std::nullopt, At(8)},
                       {unicode, At(7)},
                       {" file:///tmp/a b ", At(6)},
                   });

    EXPECT_THAT(ReadTypedUrls(home_), ElementsAre(unicode, " file:///tmp/a b "));
}

TEST_F(TypedHistoryTest, ReadsProfilesWhosePathsNeedEscaping) {
    home_ = fs::path(temp_.Path()) / "my home %41 #1?";
    const auto firefox = MakeFirefoxProfiles(home_, {"we?ird #name %2e% x"});
    WriteFirefoxDb(firefox[0] / "places.sqlite", {{"https://firefox.example/", At(2)}});
    WriteChromiumDb(MakeChromiumProfile(home_, "chromium", "Profile 7") / "History",
                    {{"https://chromium.example/", ChromiumTime(At(1))}});

    EXPECT_THAT(ReadTypedUrls(home_),
                ElementsAre("https://firefox.example/", "https://chromium.example/"));
}

TEST_F(TypedHistoryTest, MissingPiecesContributeNothing) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& home)> setup;
    };
    const std::vector<Case> cases = {
        {"home does not exist", [](const fs::path&) {}},
        {"empty home", [](const fs::path& home) { fs::create_directories(home); }},
        {"Firefox folder without ini files",
         [](const fs::path& home) {
             fs::create_directories(home / ".mozilla/firefox/p");
             WriteFirefoxDb(home / ".mozilla/firefox/p/places.sqlite", {{"https://x/", At(1)}});
         }},
        {"profiles.ini names a missing folder",
         [](const fs::path& home) {
             MakeFirefoxProfiles(home, {"gone"});
             fs::remove(home / ".mozilla/firefox/gone");
         }},
        {"Firefox profile without places.sqlite",
         [](const fs::path& home) { MakeFirefoxProfiles(home, {"p"}); }},
        {"places.sqlite is a dangling link",
         [](const fs::path& home) {
             fs::create_symlink("nowhere.sqlite",
                                MakeFirefoxProfiles(home, {"p"})[0] / "places.sqlite");
         }},
        {"Chromium profile without History",
         [](const fs::path& home) { MakeChromiumProfile(home); }},
        {"History is a folder",
         [](const fs::path& home) {
             fs::create_directories(MakeChromiumProfile(home) / "History");
         }},
        {"History outside any profile folder",
         [](const fs::path& home) {
             WriteChromiumDb(MakeChromiumProfile(home, "chromium", "System Profile") / "History",
                             {{"https://x/", ChromiumTime(At(1))}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TTempFolder temp;
        const fs::path home = fs::path(temp.Path()) / "home";
        c.setup(home);
        EXPECT_THAT(ReadTypedUrls(home), IsEmpty());
    }
}

TEST_F(TypedHistoryTest, ADamagedDatabaseSkipsOnlyItsOwnProfile) {
    WriteFirefoxDb(MakeFirefoxProfiles(home_, {"p"})[0] / "places.sqlite",
                   {{"https://fine.example/", At(1)}});
    const fs::path history = MakeChromiumProfile(home_, "google-chrome", "Profile 3") / "History";
    WriteFile(history, "not a database, just some text long enough to fill the header area......"
                       "...........................................................");
    WriteChromiumDb(MakeChromiumProfile(home_) / "History",
                    {{"https://also-fine.example/", ChromiumTime(At(2))}});

    std::vector<std::string> skipped;
    EXPECT_THAT(
        ReadTypedUrls(home_, 50, [&](const HistoryError& e) { skipped.push_back(e.what()); }),
        ElementsAre("https://also-fine.example/", "https://fine.example/"));
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_THAT(skipped[0], HasSubstr(history.string()));
}

// A pipe or a device under any of the names the reader looks at is never opened: the reading
// ends at once, that profile gives nothing (a database with one beside it is reported), and
// the other browser's addresses still come.
TEST_F(TypedHistoryTest, PipesAndDevicesUnderBrowserFileNamesAreNeverOpened) {
    struct Case {
        const char* name;
        const char* relative; // below the home folder
        bool reported;
    };
    const std::vector<Case> cases = {
        {"profiles.ini", ".mozilla/firefox/profiles.ini", false},
        {"installs.ini", ".mozilla/firefox/installs.ini", false},
        {"places.sqlite", ".mozilla/firefox/p/places.sqlite", false},
        {"History", ".config/google-chrome/Default/History", false},
        {"History-wal", ".config/google-chrome/Default/History-wal", true},
        {"History-shm", ".config/google-chrome/Default/History-shm", true},
        {"History-journal", ".config/google-chrome/Default/History-journal", true},
    };
    for (const bool device : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (device ? " as a device" : " as a pipe"));
            testing_support::TTempFolder temp;
            const fs::path home = fs::path(temp.Path()) / "home";
            MakeFirefoxProfiles(home, {"p"});
            WriteChromiumDb(MakeChromiumProfile(home, "google-chrome") / "History",
                            {{"https://chrome.example/", ChromiumTime(At(1))}});
            WriteChromiumDb(MakeChromiumProfile(home) / "History",
                            {{"https://chromium.example/", ChromiumTime(At(2))}});
            const fs::path special = home / c.relative;
            fs::remove(special);
            if (device) {
                fs::create_symlink("/dev/zero", special);
            } else {
                ASSERT_EQ(mkfifo(special.c_str(), 0600), 0);
            }

            testing_support::TWatchdog watchdog("reading the typed addresses", 20s);
            std::vector<std::string> skipped;
            const auto urls = ReadTypedUrls(
                home, 50, [&](const HistoryError& e) { skipped.push_back(e.what()); });
            EXPECT_THAT(urls, ::testing::Contains("https://chromium.example/"));
            EXPECT_EQ(skipped.size(), c.reported ? 1u : 0u);
            if (c.reported && !skipped.empty()) {
                EXPECT_THAT(skipped[0], HasSubstr(special.string()));
            }
        }
    }
}

} // namespace
} // namespace kelmora::history
