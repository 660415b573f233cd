// The "URL" button over the store that stands for the registry here: the typed addresses of
// a Chromium profile in a temporary home folder.
#include "tests/grid/grid_fixture.h"
#include "tests/history/history_test_support.h"
#include "tests/support/watchdog.h"

#include "vcl/event.h"
#include "vcl/registry.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

class HistoryStoreTest : public GridTest {
protected:
    void SetUp() override {
        Home = Dir.MakeFolder("home");
        store_.emplace(vcl::RegistryStore, std::make_unique<vcl::TBrowserHistoryRegistry>(Home));
        GridTest::SetUp();
    }
    void TearDown() override {
        GridTest::TearDown();
        store_.reset();
    }
    void MakeChromiumHistory(const std::vector<std::pair<std::string, int>>& rows) {
        std::vector<kelmora::history::testing::HistoryRow> history;
        long long t = 13300000000000000;
        for (const auto& [url, typed] : rows)
            history.push_back({url, t++, typed});
        kelmora::history::testing::WriteChromiumDb(
            kelmora::history::testing::MakeChromiumProfile(Home) / "History", history);
    }
    std::string Home;

private:
    std::optional<kelmora::ScopedOverride<vcl::TRegistryStore>> store_;
};

TEST_F(HistoryStoreTest, TypedAddressesOfTheUsersBrowserBecomeTheList) {
    MakeChromiumHistory({{"https://old.example/", 1},
                         {"https://clicked.example/", 0},
                         {"https://new.example/", 2}});
    vcl::Fire([&] { Form->Button2Click(Form->Button2); });
    EXPECT_TRUE(Rec.Dialogs->empty());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"https://new.example/", "https://old.example/"}));
}

TEST_F(HistoryStoreTest, NoBrowserGivesAnEmptyListAndADamagedOneIsSkippedAndNamed) {
    vcl::Fire([&] { Form->Button2Click(Form->Button2); });
    EXPECT_TRUE(Rec.Dialogs->empty());
    EXPECT_TRUE(Lines().empty());

    MakeChromiumHistory({{"https://still-shown.example/", 1}});
    const fs::path damaged =
        kelmora::history::testing::MakeChromiumProfile(Home, "google-chrome") / "History";
    std::ofstream(damaged) << "not a database";
    testing::internal::CaptureStderr();
    vcl::Fire([&] { Form->Button2Click(Form->Button2); });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Rec.Dialogs->empty());
    EXPECT_EQ(Lines(), std::vector<std::string>{"https://still-shown.example/"});
    EXPECT_NE(errors.find(damaged.string()), std::string::npos) << errors;
}

// A pipe where Firefox keeps its profiles.ini never holds the button up.
TEST_F(HistoryStoreTest, APipeForProfilesIniDoesNotFreezeTheButton) {
    MakeChromiumHistory({{"https://shown.example/", 1}});
    fs::create_directories(fs::path(Home) / ".mozilla/firefox");
    ASSERT_EQ(mkfifo((Home + "/.mozilla/firefox/profiles.ini").c_str(), 0600), 0);
    testing_support::TWatchdog watchdog("pressing URL", std::chrono::seconds(20));
    vcl::Fire([&] { Form->Button2Click(Form->Button2); });
    EXPECT_TRUE(Rec.Dialogs->empty());
    EXPECT_EQ(Lines(), std::vector<std::string>{"https://shown.example/"});
}
