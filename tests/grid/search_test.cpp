// The search across the list's pages: what replaces the list, what comes back when the bar
// closes, what an opened hit finds, and folders whose files fight back.
#include "tests/grid/grid_fixture.h"

#include "grid/page_texts.h"
#include "grid/search_bar.h"
#include "tests/support/memory_registry.h"
#include "vcl/event.h"
#include "vcl/registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

class SearchTest : public GridTest {
protected:
    std::string Page(const std::string& body) {
        return "<html><head><title>t</title><script>var hidden = '見えない';</script></head>"
               "<body><p>" +
               body + "</p></body></html>";
    }
    // Types the words into the bar and presses Enter, then waits until the pages are read.
    void Search(const std::string& words) {
        Form->SearchBar->Open();
        Form->SearchBar->Line()->setText(QString::fromStdString(words));
        QTest::keyClick(Form->SearchBar->Line(), Qt::Key_Return);
        WaitForSearch();
    }
    void WaitForSearch() {
        QElapsedTimer waited;
        waited.start();
        while (Form->SearchBar->Status().startsWith(QStringLiteral("検索中")) &&
               waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
    }
    std::string Status() const { return Form->SearchBar->Status().toStdString(); }
    // The pages the panes were asked to show, by name.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (const testing_support::TRequest& r : *Rec.Requests)
            if (!r.Address.empty() && r.Flags == 0)
                names.push_back(vcl::ExtractFileName(r.Narrow()));
        return names;
    }
};

TEST_F(SearchTest, HitsReplaceTheListInTheFoldersOrderAndTheFoldersListComesBack) {
    // Twelve pages over two pages of the list; the word is in four, in Japanese text
    // without spaces and in full width.
    const char* bodies[] = {
        "晴れの日", "天気予報は雨", "くもり", "今日の天気", "ＷＥＡＴＨＥＲ", "風",
        "雪",       "天気図",       "霧",     "雷",         "天気",           "虹"};
    for (int i = 0; i < 12; ++i)
        Dir.Touch("days/日記 " + std::to_string(10 + i) + ".htm", Page(bodies[i]));
    Enter(Dir.Path() + "/days");
    Form->ListBox1->SetItemIndex(11);
    Form->ListBox1Click(Form->ListBox1);
    ASSERT_EQ(Form->CurrentPage, 2);
    const std::vector<std::string> folderLines = Lines();
    Rec.Requests->clear();

    Search("天気");

    EXPECT_EQ(Lines(), (std::vector<std::string>{"日記 11.htm", "日記 13.htm", "日記 17.htm",
                                                 "日記 20.htm"}));
    EXPECT_EQ(Status(), "4 件");
    EXPECT_EQ(Form->CurrentPage, 1);
    EXPECT_EQ(Shown(), Lines());
    EXPECT_EQ(Form->GroupBox1->Caption(), "1");

    // Every word must occur; width and case do not matter; the script's text is not read.
    Search("weather");
    EXPECT_EQ(Lines(), std::vector<std::string>{"日記 14.htm"});
    Search("天気 予報");
    EXPECT_EQ(Lines(), std::vector<std::string>{"日記 11.htm"});
    Search("見えない");
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Status(), "見つかりません");

    // Closing the bar shows the folder's list again, on the page it was on.
    Rec.Requests->clear();
    QTest::keyClick(Form->SearchBar->Line(), Qt::Key_Escape);
    EXPECT_FALSE(Form->SearchBar->IsOpen());
    EXPECT_EQ(Lines(), folderLines);
    EXPECT_EQ(Form->CurrentPage, 2);
    EXPECT_EQ(Form->ListBox1->ItemIndex(), 11);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"日記 19.htm", "日記 20.htm", "日記 21.htm"}));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(SearchTest, HitsComeInPagesOfNineAndAnEmptySearchBringsTheListBack) {
    for (int i = 0; i < 30; ++i)
        Dir.Touch("many/p" + std::to_string(100 + i) + ".htm",
                  Page(i % 3 == 0 ? "octopus" : "squid"));
    Enter(Dir.Path() + "/many");
    Search("octopus");
    ASSERT_EQ(Form->EntryCount, 11); // ten hits and the separator after the ninth
    EXPECT_EQ(Lines()[9], SeparatorName);
    EXPECT_EQ(Form->FList[11].Name, "p127.htm");
    EXPECT_EQ(Status(), "10 件");

    Search("   ");
    EXPECT_EQ(Form->EntryCount, 33);
    EXPECT_TRUE(Form->SearchBar->IsOpen());
    EXPECT_EQ(Status(), "");
}

TEST_F(SearchTest, AHitOpensWithTheWordsToFindAndAFolderEntryWithout) {
    Dir.Touch("pages/a.htm", Page("alpha"));
    Dir.Touch("pages/b.htm", Page("beta gamma"));
    Enter(Dir.Path() + "/pages");

    Rec.Requests->clear();
    vcl::Fire([&] { Form->GroupBox1Click(Form->GroupBox1); });
    ASSERT_FALSE(Rec.Requests->empty());
    EXPECT_TRUE(Rec.Requests->back().FindText.empty());

    Search("  gamma   beta ");
    Rec.Requests->clear();
    vcl::Fire([&] { Form->GroupBox1Click(Form->GroupBox1); });
    ASSERT_FALSE(Rec.Requests->empty());
    EXPECT_EQ(vcl::ExtractFileName(Rec.Requests->back().Narrow()), "b.htm");
    EXPECT_EQ(Rec.Requests->back().Flags, vcl::navOpenInNewWindow);
    EXPECT_EQ(Rec.Requests->back().FindText, u"gamma beta");
}

TEST_F(SearchTest, ALaterSearchComparesTheKeptTexts) {
    Dir.Touch("kept/a.htm", Page("first"));
    Dir.Touch("kept/b.htm", Page("second"));
    Enter(Dir.Path() + "/kept");
    Search("first");
    ASSERT_TRUE(Form->PageTexts && Form->PageTexts->AllKept());
    // The files change on disk; the kept texts answer until the folder is entered again.
    Dir.Touch("kept/b.htm", Page("first"));
    Search("first");
    EXPECT_EQ(Lines(), std::vector<std::string>{"a.htm"});
    Form->DirectoryListBox1Change(Form->DirectoryListBox1);
    EXPECT_FALSE(Form->PageTexts);
    Search("first");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a.htm", "b.htm"}));
}

TEST_F(SearchTest, AHostileFolderCostsNoFreezeAndNoBox) {
    const std::string folder = Dir.MakeFolder("hostile");
    // A huge page: only its start is read.
    {
        std::ofstream huge(folder + "/huge.htm", std::ios::binary);
        huge << "<p>needle at the start</p>";
        huge << std::string(TPageTexts::MaxReadBytes, 'x');
        huge << "<p>haystack past the limit</p>";
    }
    ASSERT_EQ(mkfifo((folder + "/pipe.htm").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder + "/zero.htm");
    fs::create_symlink(folder + "/missing", folder + "/broken.htm");
    Dir.Touch("hostile/locked.htm", Page("needle"));
    fs::permissions(folder + "/locked.htm", fs::perms::none);
    const int unreadable = geteuid() == 0 ? 1 : 2;
    Dir.Touch("hostile/plain.htm", Page("needle"));
    Enter(folder);
    ASSERT_EQ(Form->EntryCount, 6);

    Search("needle");
    const std::vector<std::string> expected =
        geteuid() == 0 ? std::vector<std::string>{"huge.htm", "locked.htm", "plain.htm"}
                       : std::vector<std::string>{"huge.htm", "plain.htm"};
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Status(), std::to_string(expected.size()) + " 件　" + std::to_string(unreadable) +
                            " 件読めませんでした");
    Search("haystack");
    EXPECT_EQ(Status(), "見つかりません　" + std::to_string(unreadable) + " 件読めませんでした");
    EXPECT_TRUE(Texts().empty());
    fs::permissions(folder + "/locked.htm", fs::perms::owner_all);
}

TEST_F(SearchTest, EscStopsTheReadingAndAFolderChangedMeanwhileDropsIt) {
    for (int i = 0; i < 400; ++i)
        Dir.Touch("big/p" + std::to_string(1000 + i) + ".htm", Page(std::string(20000, 'w')));
    Dir.Touch("other/a.htm", Page("w"));
    Enter(Dir.Path() + "/big");
    Form->SearchBar->Open();
    Form->SearchBar->Line()->setText("w");
    QTest::keyClick(Form->SearchBar->Line(), Qt::Key_Return);
    ASSERT_TRUE(Form->SearchBar->Status().startsWith(QStringLiteral("検索中… ")));
    EXPECT_TRUE(Form->SearchBar->Status().endsWith(QStringLiteral(" / 400")));

    // Esc stops the reading and keeps the bar; the list stays the folder's.
    QTest::keyClick(Form->SearchBar->Line(), Qt::Key_Escape);
    EXPECT_TRUE(Form->SearchBar->IsOpen());
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Form->EntryCount, 444);

    // A search again reads what was not read, and another folder entered while it reads
    // drops it.
    QTest::keyClick(Form->SearchBar->Line(), Qt::Key_Return);
    Enter(Dir.Path() + "/other");
    EXPECT_FALSE(Form->PageTexts);
    EXPECT_EQ(Lines(), std::vector<std::string>{"a.htm"});
    EXPECT_EQ(Status(), "");
    Search("w");
    EXPECT_EQ(Status(), "1 件");

    // The window closes while the pages are read: the readers stop with it.
    Enter(Dir.Path() + "/big");
    QTest::keyClick(Form->SearchBar->Line(), Qt::Key_Return);
    ASSERT_TRUE(Form->SearchBar->Status().startsWith(QStringLiteral("検索中… ")));
    Form.reset();
}

TEST_F(SearchTest, BarLiesUnderThePanesAndMovesNothing) {
    const QRect pane9 = Form->GroupBox9->Handle()->geometry();
    const QRect list = Form->ListBox1->Handle()->geometry();
    Form->SearchBar->Open();
    const QRect bar = Form->SearchBar->Handle()->geometry();
    EXPECT_GE(bar.top(), pane9.bottom());
    EXPECT_LE(bar.bottom(), Form->Handle()->height());
    EXPECT_GE(bar.left(), Form->GroupBox7->Handle()->geometry().left());
    EXPECT_EQ(Form->GroupBox9->Handle()->geometry(), pane9);
    EXPECT_EQ(Form->ListBox1->Handle()->geometry(), list);
}

class TypedSearchTest : public SearchTest {
protected:
    void SetUp() override {
        auto store = std::make_unique<testing_support::TMemoryRegistry>();
        Store = store.get();
        store_.emplace(vcl::RegistryStore, std::move(store));
        SearchTest::SetUp();
    }
    void TearDown() override {
        SearchTest::TearDown();
        store_.reset();
    }
    testing_support::TMemoryRegistry* Store = nullptr;

private:
    std::optional<kelmora::ScopedOverride<vcl::TRegistryStore>> store_;
};

TEST_F(TypedSearchTest, TypedAddressesMatchAsTheyStand) {
    const char* urls[] = {"https://example.com/news", "https://天気.example/today",
                          "https://EXAMPLE.org/Weather"};
    for (int k = 0; k < 3; ++k)
        Store->Set(vcl::HKEY_CURRENT_USER, vcl::TypedUrlsKey, "TypedUrls",
                   "url" + std::to_string(k + 1), {vcl::TRegValue::rdString, urls[k]});
    vcl::Fire([&] { Form->Button2Click(Form->Button2); });
    Rec.Requests->clear();
    Search("weather");
    EXPECT_EQ(Lines(), std::vector<std::string>{"https://EXAMPLE.org/Weather"});
    EXPECT_EQ(Status(), "1 件");
    EXPECT_FALSE(Form->PageTexts);
    Search("天気");
    EXPECT_EQ(Lines(), std::vector<std::string>{"https://天気.example/today"});
    QTest::keyClick(Form->SearchBar->Line(), Qt::Key_Escape);
    EXPECT_EQ(Lines().size(), 3u);
}
