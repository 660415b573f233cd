// The "URL" button over an in-memory registry: how many addresses are taken, where they land
// in the entry list, and what a broken value leaves behind.
#include "tests/grid/grid_fixture.h"

#include "tests/support/memory_registry.h"
#include "vcl/event.h"
#include "vcl/registry.h"

#include <QTest>

#include <optional>

using vcl::TRegValue;

class TypedUrlsTest : public GridTest {
protected:
    void SetUp() override {
        auto store = std::make_unique<testing_support::TMemoryRegistry>();
        Store = store.get();
        store_.emplace(vcl::RegistryStore, std::move(store));
        GridTest::SetUp();
    }
    void TearDown() override {
        GridTest::TearDown();
        store_.reset();
    }
    void Put(int k, const std::string& value, TRegValue::TKind kind = TRegValue::rdString) {
        Store->Set(vcl::HKEY_CURRENT_USER, vcl::TypedUrlsKey, "TypedUrls",
                   "url" + std::to_string(k), {kind, value});
    }
    void PutMany(int count) {
        for (int k = 1; k <= count; ++k)
            Put(k, "https://example.com/" + std::to_string(k));
    }
    void Press() {
        vcl::Fire([&] { Form->Button2Click(Form->Button2); });
    }

    testing_support::TMemoryRegistry* Store = nullptr;

private:
    std::optional<kelmora::ScopedOverride<vcl::TRegistryStore>> store_;
};

TEST_F(TypedUrlsTest, AddressesFillTheSlotsWithSeparatorsAfterEveryNine) {
    struct Case {
        int stored, taken, entryCount;
        bool limitMessage;
    } cases[] = {{9, 9, 9, false},      {10, 10, 11, false},   {19, 19, 21, false},
                 {100, 100, 111, true}, {150, 100, 111, true}, {1, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TypedUrlsTest::TearDown();
        TypedUrlsTest::SetUp();
        Rec.Dialogs->clear();
        Rec.Requests->clear();
        PutMany(c.stored);
        Press();
        EXPECT_EQ(Form->TypedUrlCount, c.taken);
        EXPECT_EQ(Form->EntryCount, c.entryCount);
        EXPECT_EQ(static_cast<int>(Lines().size()), c.entryCount);
        EXPECT_EQ(Texts(), c.limitMessage
                               ? std::vector<std::string>{"ＵＲＬの個数がオーバーしました。"}
                               : std::vector<std::string>{});
        if (c.limitMessage) {
            EXPECT_EQ(Rec.Dialogs->front().Kind, vcl::mtInformation);
            EXPECT_EQ(Rec.Dialogs->front().Caption, "情報");
            // The limit is tested before a value is read: url101 is never looked at.
            EXPECT_EQ(Store->Reads(), 100);
        }
        int k = 0;
        for (int s = 1; s <= c.entryCount; ++s) {
            const FListType& e = Form->FList[s];
            ASSERT_EQ(e.Number, s);
            ASSERT_TRUE(e.Folder.empty());
            if (s % 10 == 0)
                ASSERT_EQ(e.Name, SeparatorName);
            else
                ASSERT_EQ(e.Name, "https://example.com/" + std::to_string(++k));
        }
        // The rest of the last page exists and is empty.
        ASSERT_GE(static_cast<int>(Form->FList.size()), 10 * (c.entryCount / 10) + 10);
        for (size_t s = c.entryCount + 1; s < Form->FList.size(); ++s)
            ASSERT_TRUE(Form->FList[s].Name.empty());
        EXPECT_EQ(Form->CurrentPage, 1);
        EXPECT_EQ(Form->GroupBox9->Caption(), "9");
    }
}

TEST_F(TypedUrlsTest, ReadingStopsAtTheFirstMissingOrEmptyValue) {
    Put(1, "a");
    Put(2, "b");
    Put(3, "c");
    Put(5, "e");
    Press();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "b", "c"}));

    Put(2, "");
    Press();
    EXPECT_EQ(Lines(), std::vector<std::string>{"a"});

    // A value read up to its first NUL; an expandable string comes back unexpanded.
    Put(1, std::string("x\0y", 3));
    Put(2, "%HOME%/p.htm", TRegValue::rdExpandString);
    Press();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"x", "%HOME%/p.htm", "c"}));
}

TEST_F(TypedUrlsTest, NoAddressesEmptiesTheListButKeepsThePanes) {
    Dir.Touch("pages/a.htm");
    Enter(Dir.Path() + "/pages");
    Rec.Requests->clear();
    Press();
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Form->EntryCount, 0);
    EXPECT_EQ(Form->FList.size(), 1u);
    EXPECT_EQ(Form->GroupBox1->Caption(), "1");
    EXPECT_EQ(Form->CurrentPage, 1);
    EXPECT_TRUE(Rec.Requests->empty());
    // A frame click then finds the empty entry.
    Form->GroupBox1Click(Form->GroupBox1);
    EXPECT_EQ(Rec.RequestsTo(Form->WebBrowser10).back().Address, u"");
}

TEST_F(TypedUrlsTest, AddressesReplaceAFoldersPagesAndOpenUnchanged) {
    for (int i = 0; i < 50; ++i)
        Dir.Touch("fifty/p" + std::to_string(i) + ".htm");
    Enter(Dir.Path() + "/fifty");
    const std::string local = Dir.Touch("local page.htm");
    Put(1, "https://example.com/a?q=\"x y\"");
    Put(2, local);
    Put(3, "http://例え.jp/" + std::string(2000, 'p'));
    Rec.Requests->clear();
    Press();

    EXPECT_EQ(Lines(), (std::vector<std::string>{"https://example.com/a?q=\"x y\"", local,
                                                 "http://例え.jp/" + std::string(2000, 'p')}));
    EXPECT_EQ(Form->EntryCount, 3);
    for (size_t s = 4; s < Form->FList.size(); ++s)
        ASSERT_TRUE(Form->FList[s].Name.empty());
    for (int n = 1; n <= 9; ++n) {
        auto sent = Rec.RequestsTo(Form->PaneBrowser(n));
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].Narrow(), n <= 3 ? Form->FList[n].Name : "");
        EXPECT_EQ(sent[1].Flags, 0);
        EXPECT_EQ(Form->PaneFrame(n)->Caption(), std::to_string(n));
    }
    // The local path is a file and opens as one.
    EXPECT_EQ(Rec.RequestsTo(Form->WebBrowser2)[1].Url.scheme(), "file");

    Rec.Requests->clear();
    Form->Show();
    QTest::mouseClick(Form->GroupBox1->Handle(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(Rec.RequestsTo(Form->WebBrowser10).back().Narrow(), Form->FList[1].Name);
    EXPECT_EQ(Rec.RequestsTo(Form->WebBrowser10).back().Flags, 1);
}

TEST_F(TypedUrlsTest, PressingTwiceBuildsTheSameList) {
    PutMany(12);
    Press();
    const auto first = Lines();
    const TEntryList list = Form->FList;
    Press();
    EXPECT_EQ(Lines(), first);
    ASSERT_EQ(Form->FList.size(), list.size());
    for (size_t s = 0; s < list.size(); ++s)
        EXPECT_EQ(AddressOf(Form->FList[s]), AddressOf(list[s]));
}

TEST_F(TypedUrlsTest, AValueThatIsNotAStringIsReportedAndChangesNothing) {
    Dir.Touch("pages/a.htm");
    Enter(Dir.Path() + "/pages");
    const auto lines = Lines();
    Rec.Requests->clear();
    Put(1, "fine");
    Put(2, "\x01\x00\x00\x00", TRegValue::rdInteger);
    Form->Show();
    QTest::mouseClick(Form->Button2->Handle(), Qt::LeftButton);
    ASSERT_EQ(Rec.Dialogs->size(), 1u);
    EXPECT_EQ(Rec.Dialogs->front().Kind, vcl::mtError);
    EXPECT_NE(Rec.Dialogs->front().Text.find("url2"), std::string::npos);
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(Form->EntryCount, 1);
    EXPECT_EQ(AddressOf(Form->FList[1]), Dir.Path() + "/pages/a.htm");
    EXPECT_EQ(Form->CurrentPage, 1);
    EXPECT_TRUE(Rec.Requests->empty());
}

TEST_F(TypedUrlsTest, AddressesTheControlRefusesAreListedAndReported) {
    Put(1, "javascript:alert(1)");
    Put(2, "https://example.com/");
    Press();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"javascript:alert(1)", "https://example.com/"}));
    ASSERT_EQ(Rec.Dialogs->size(), 1u);
    EXPECT_NE(Rec.Dialogs->front().Text.find("javascript"), std::string::npos);
}
