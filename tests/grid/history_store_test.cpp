// The "URL" button over the store that stands for the registry here: the typed addresses of
// a Chromium profile in a temporary home folder.
#include "tests/grid/grid_fixture.h"
#include "tests/history/history_test_support.h"

#include "vcl/event.h"
#include "vcl/registry.h"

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
    std::optional<vcl::ScopedOverride<vcl::TRegistryStore>> store_;
};

TEST_F(HistoryStoreTest, TypedAddressesOfTheUsersBrowserBecomeTheList) {
    MakeChromiumHistory({{"https://old.example/", 1},
                         {"https://clicked.example/", 0},
                         {"https://new.example/", 2}});
    vcl::Fire([&] { Form->Button2Click(Form->Button2); });
    EXPECT_TRUE(Rec.Dialogs->empty());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"https://new.example/", "https://old.example/"}));
}

TEST_F(HistoryStoreTest, NoBrowserGivesAnEmptyListAndADamagedOneAClearError) {
    vcl::Fire([&] { Form->Button2Click(Form->Button2); });
    EXPECT_TRUE(Rec.Dialogs->empty());
    EXPECT_TRUE(Lines().empty());

    fs::create_directories(fs::path(Home) / ".config/chromium/Default");
    std::ofstream(fs::path(Home) / ".config/chromium/Default/History") << "not a database";
    vcl::Fire([&] { Form->Button2Click(Form->Button2); });
    ASSERT_EQ(Rec.Dialogs->size(), 1u);
    EXPECT_NE(Rec.Dialogs->front().Text.find("History"), std::string::npos);
}
