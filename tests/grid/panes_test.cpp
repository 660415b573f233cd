// The nine panes with the recording engine: what each pane is sent, the frame captions,
// list clicks, frame clicks and Enter.
#include "tests/grid/grid_fixture.h"

#include "vcl/event.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using testing_support::TRequest;

class PanesTest : public GridTest {
protected:
    // Enters a folder of `count` pages named p01.htm, p02.htm, ...
    void EnterPages(int count, const std::string& sub = "pages") {
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s/p%02d.htm", sub.c_str(), i);
            Dir.Touch(name);
        }
        Enter(Dir.Path() + "/" + sub);
        Rec.Requests->clear();
    }
    // The two requests each control got, as "address|flags".
    std::vector<std::string> Sent(vcl::TWebBrowser* b) const {
        std::vector<std::string> out;
        for (const TRequest& r : Rec.RequestsTo(b))
            out.push_back(r.Narrow() + "|" + std::to_string(r.Flags));
        return out;
    }
    std::string Addr(int slot) const { return AddressOf(SlotOf(Form->FList, slot)); }
    std::vector<std::string> Captions() const {
        std::vector<std::string> c;
        for (int n = 1; n <= 9; ++n)
            c.push_back(Form->PaneFrame(n)->Caption());
        return c;
    }
    void ClickFrame(int n) {
        QWidget* frame = Form->PaneFrame(n)->Handle();
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(4, 4));
    }
    void DoubleClickFrame(int n) {
        QWidget* frame = Form->PaneFrame(n)->Handle();
        QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseDClick(frame, Qt::LeftButton, {}, QPoint(4, 4));
    }
};

TEST_F(PanesTest, AScanShowsPageOneWithTheSlotNumbersInTheFrames) {
    for (int i = 1; i <= 4; ++i)
        Dir.Touch("four/p" + std::to_string(i) + ".htm");
    Enter(Dir.Path() + "/four");
    EXPECT_EQ(Form->CurrentPage, 1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const std::string address = n <= 4 ? Addr(n) : "";
        EXPECT_EQ(Sent(Form->PaneBrowser(n)), (std::vector<std::string>{"|0", address + "|0"}));
    }
    EXPECT_TRUE(Sent(Form->WebBrowser10).empty());
}

TEST_F(PanesTest, ShowPageOfALaterSlotShowsItsPage) {
    EnterPages(25);
    Form->ShowPage(23);
    EXPECT_EQ(Form->CurrentPage, 3);
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"21", "22", "23", "24", "25", "26", "27", "28", "29"}));
    // Slots 21 to 27 hold entries 19 to 25; 28 and 29 are empty.
    EXPECT_EQ(Sent(Form->WebBrowser1).back(), Addr(21) + "|0");
    EXPECT_EQ(Sent(Form->WebBrowser7).back(), Addr(27) + "|0");
    EXPECT_EQ(Sent(Form->WebBrowser8).back(), "|0");
}

TEST_F(PanesTest, SeparatorSlotsAndSlotZeroShowNothing) {
    EnterPages(25);
    for (int a : {20, 0, 10, -10}) {
        Form->ShowPage(a);
        EXPECT_EQ(Form->CurrentPage, 1) << a;
    }
    EXPECT_TRUE(Rec.Requests->empty());
}

TEST_F(PanesTest, ShowInPaneChoosesTheControlByTheRemainder) {
    Form->ShowInPane(u"x", 13, 0);
    EXPECT_EQ(Sent(Form->WebBrowser3), (std::vector<std::string>{"|0", "x|0"}));
    EXPECT_EQ(Form->GroupBox3->Caption(), "13");

    struct Case {
        int number, flags;
    } toOpener[] = {{10, 1}, {0, 1}, {-3, 0}, {-20, 1}};
    for (const Case& c : toOpener) {
        Rec.Requests->clear();
        Form->ShowInPane(u"y", c.number, c.flags);
        const std::string f = std::to_string(c.flags);
        EXPECT_EQ(Sent(Form->WebBrowser10), (std::vector<std::string>{"|" + f, "y|" + f}))
            << c.number;
        EXPECT_EQ(Rec.Requests->size(), 2u);
    }
    EXPECT_EQ(Captions(), (std::vector<std::string>{"", "", "13", "", "", "", "", "", ""}));
}

TEST_F(PanesTest, AFrameClickBeforeAnyPageOpensTheEmptyAddress) {
    Form->Show();
    ClickFrame(4);
    EXPECT_EQ(Sent(Form->WebBrowser10), (std::vector<std::string>{"|1", "|1"}));
}

TEST_F(PanesTest, AFrameClickOpensTheEntryThatItsPaneShows) {
    EnterPages(25);
    Form->ShowPage(11);
    Rec.Requests->clear();
    Form->Show();
    ClickFrame(5);
    EXPECT_EQ(Sent(Form->WebBrowser10), (std::vector<std::string>{"|1", Addr(15) + "|1"}));
    EXPECT_EQ(Rec.Requests->size(), 2u);
}

TEST_F(PanesTest, ADoubleClickOnPaneOneOpensTwiceAndOnOthersOnce) {
    EnterPages(3);
    Form->Show();
    DoubleClickFrame(1);
    EXPECT_EQ(Sent(Form->WebBrowser10).size(), 4u);
    Rec.Requests->clear();
    DoubleClickFrame(5);
    EXPECT_EQ(Sent(Form->WebBrowser10), (std::vector<std::string>{"|1", "|1"}));
}

TEST_F(PanesTest, EnterOpensTheSelectedLineWhateverTheModifiers) {
    EnterPages(12);
    Form->Show();
    auto* list = Form->ListBox1->Handle();
    list->setFocus();

    // No line selected: slot 0, the empty entry.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Sent(Form->WebBrowser10), (std::vector<std::string>{"|1", "|1"}));

    // Line 10 shows slot 11, the tenth page.
    Form->ListBox1->SetItemIndex(10);
    Rec.Requests->clear();
    QTest::keyClick(list, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Sent(Form->WebBrowser10), (std::vector<std::string>{"|1", Addr(11) + "|1"}));

    // Line 9 is the separator: its hyphens are the address, which the control refuses as
    // no address at all; the default error box says so.
    Form->ListBox1->SetItemIndex(9);
    Rec.Requests->clear();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Sent(Form->WebBrowser10), std::vector<std::string>{"|1"});
    ASSERT_EQ(Rec.Dialogs->size(), 1u);
    EXPECT_NE(Rec.Dialogs->front().Text.find(SeparatorName), std::string::npos);
}

TEST_F(PanesTest, EnterInTheFolderTreeOpensTheLineThenEntersTheFolder) {
    EnterPages(3);
    Dir.Touch("pages/deeper/q.htm");
    Form->DirectoryListBox1->SetDirectory(Dir.Path() + "/pages");
    Rec.Requests->clear();
    Form->ListBox1->SetItemIndex(1);
    Form->Show();
    auto* tree = Form->DirectoryListBox1->Handle();
    tree->setFocus();
    ASSERT_TRUE(Form->DirectoryListBox1->Highlight(Dir.Path() + "/pages/deeper"));
    const std::string opened = Addr(2);

    QTest::keyClick(tree, Qt::Key_Return);

    ASSERT_GE(Rec.Requests->size(), 2u);
    EXPECT_EQ((*Rec.Requests)[0].Engine, &Form->WebBrowser10->Engine());
    EXPECT_EQ((*Rec.Requests)[1].Narrow(), opened);
    EXPECT_EQ(Form->CurrentFolder, Dir.Path() + "/pages/deeper");
    EXPECT_EQ(Lines(), std::vector<std::string>{"q.htm"});
}

TEST_F(PanesTest, ListClicksShowTheLinesPageOnlyWhenItIsAnotherPage) {
    EnterPages(25);
    Form->Show();
    auto* list = static_cast<QListWidget*>(Form->ListBox1->Handle());
    auto clickLine = [&](int i) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(i)).center());
    };
    list->scrollToItem(list->item(3));
    clickLine(3); // slot 4, page 1 already shown
    EXPECT_TRUE(Rec.Requests->empty());

    list->scrollToItem(list->item(9));
    clickLine(9); // the separator at slot 10
    EXPECT_TRUE(Rec.Requests->empty());
    EXPECT_EQ(Form->CurrentPage, 1);

    list->scrollToItem(list->item(12));
    clickLine(12); // slot 13, page 2
    EXPECT_EQ(Form->CurrentPage, 2);
    EXPECT_EQ(Rec.Requests->size(), 18u);
    EXPECT_EQ(Form->GroupBox1->Caption(), "11");

    // Arrow keys move line by line: down from slot 13 to 19 stays on page 2, then the
    // separator at 20 shows nothing and slot 21 shows page 3.
    Rec.Requests->clear();
    list->setFocus();
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Form->ListBox1->ItemIndex(), 18);
    EXPECT_TRUE(Rec.Requests->empty());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(Rec.Requests->empty());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Form->CurrentPage, 3);
    EXPECT_EQ(Form->GroupBox1->Caption(), "21");
}

TEST_F(PanesTest, ADeletedFileStillGoesToItsPane) {
    EnterPages(3);
    const std::string second = Addr(2);
    fs::remove(second);
    Form->ShowPage(1);
    EXPECT_EQ(Sent(Form->WebBrowser2).back(), second + "|0");
    EXPECT_EQ(Form->GroupBox2->Caption(), "2");
}

TEST_F(PanesTest, ARefusedAddressLeavesTheOtherPanesShowingTheirPagesAndIsReportedOnce) {
    EnterPages(4);
    for (int slot : {2, 4}) {
        Form->FList[slot].Folder.clear();
        Form->FList[slot].Name = slot == 2 ? "javascript:alert(1)" : "data:text/html,x";
    }
    Form->Show();
    Rec.Requests->clear();
    vcl::Fire([&] { Form->ShowPage(1); });
    ASSERT_EQ(Rec.Dialogs->size(), 1u);
    EXPECT_NE(Rec.Dialogs->front().Text.find("javascript"), std::string::npos);
    // The refused panes got only the empty address; every other pane got its page.
    EXPECT_EQ(Sent(Form->WebBrowser2), std::vector<std::string>{"|0"});
    EXPECT_EQ(Sent(Form->WebBrowser4), std::vector<std::string>{"|0"});
    for (vcl::TWebBrowser* pane :
         {Form->WebBrowser1, Form->WebBrowser3, Form->WebBrowser5, Form->WebBrowser9})
        EXPECT_EQ(Sent(pane).size(), 2u);
    EXPECT_EQ(Form->CurrentPage, 1);
}

TEST_F(PanesTest, EnteringTheCurrentFolderAgainKeepsTheListAndThePageShown) {
    EnterPages(25);
    Form->Show();
    auto* list = static_cast<QListWidget*>(Form->ListBox1->Handle());
    list->scrollToItem(list->item(12));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(12)).center());
    ASSERT_EQ(Form->CurrentPage, 2);
    Rec.Requests->clear();

    // A double click, then Enter, on the current folder's own line.
    auto* tree = static_cast<QTreeWidget*>(Form->DirectoryListBox1->Handle());
    const QPoint own = tree->visualItemRect(tree->currentItem()).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, own);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, own);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, own);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Return);

    EXPECT_EQ(Form->CurrentPage, 2);
    EXPECT_EQ(Form->ListBox1->ItemIndex(), 12);
    EXPECT_EQ(Form->ListBox1->Items->Count(), 27);
    EXPECT_EQ(Form->GroupBox1->Caption(), "11");
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(Rec.RequestsTo(Form->PaneBrowser(n)).empty()) << n;
    // Enter still asked the opener for the selected line, as the window's key handler does.
    EXPECT_EQ(Sent(Form->WebBrowser10).back(), Addr(13) + "|1");
}

// ListBox1 behaves as the classic list box: tabbing in marks no line, so Enter opens nothing;
// once a line is selected, neither Ctrl+click, a click below the last line nor the right or
// middle button takes the selection away or moves it.
TEST_F(PanesTest, TheListKeepsItsOneSelectedLineAsTheClassicListBoxDoes) {
    EnterPages(12);
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Handle()));
    auto* list = static_cast<QListWidget*>(Form->ListBox1->Handle());
    auto at = [&](int line) { return list->visualItemRect(list->item(line)).center(); };

    // Tab from the folder tree until the list has the focus, as the user does.
    Form->DirectoryListBox1->SetFocus();
    for (int i = 0; i < 4 && !Form->ListBox1->Focused(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(Form->ListBox1->Focused());
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Form->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(Sent(Form->WebBrowser10), (std::vector<std::string>{"|1", "|1"}));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Form->ListBox1->ItemIndex(), 0);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at(11));
    ASSERT_EQ(Form->CurrentPage, 2);
    Rec.Requests->clear();
    const QPoint below(at(11).x(), list->visualItemRect(list->item(11)).bottom() + 20);
    ASSERT_LT(below.y(), list->viewport()->height());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at(11));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(list->viewport(), button, {}, at(2));
        QTest::mouseDClick(list->viewport(), button, {}, at(2));
    }
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Form->ListBox1->ItemIndex(), 11);
    EXPECT_TRUE(list->item(11)->isSelected());
    EXPECT_EQ(Form->CurrentPage, 2);
    EXPECT_TRUE(Rec.Requests->empty());
}
