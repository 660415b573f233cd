// The window at start, the drive box and folder tree chain, "End", and the guard that keeps
// an escaping error from ending the program.
#include "tests/grid/grid_fixture.h"

#include "tests/support/stand_in_volumes.h"
#include "vcl/event.h"
#include "vcl/volumes.h"

#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

namespace fs = std::filesystem;

TEST_F(GridTest, StartsAtTenTenTitledWithEverythingEmpty) {
    EXPECT_EQ(Form->Left(), 10);
    EXPECT_EQ(Form->Top(), 10);
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.21");
    EXPECT_EQ(Form->TitleText, "Kelmora ver.0.21");
    EXPECT_EQ(Form->ClientWidth(), 974);
    EXPECT_EQ(Form->ClientHeight(), 705);
    EXPECT_TRUE(Lines().empty());
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(Form->PaneFrame(n)->Caption(), "") << n;
    EXPECT_TRUE(Rec.Requests->empty());
    EXPECT_TRUE(Rec.Dialogs->empty());
    EXPECT_EQ(Form->EntryCount, 0);
    EXPECT_EQ(Form->CurrentPage, 0);
    EXPECT_TRUE(Form->FList.empty());
    // The opener lies below the bottom of the client area.
    EXPECT_GE(Form->WebBrowser10->Top(), Form->ClientHeight());
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), fs::current_path().string());
    // The baselines of the layout, and pane 1's hidden scroll bar.
    EXPECT_EQ(Form->LastWidth, Form->Width());
    EXPECT_EQ(Form->BrowserLeft, 16);
    EXPECT_EQ(Form->BrowserTop, 24);
    EXPECT_EQ(Form->DirListTop, 56);
    auto& engine = static_cast<testing_support::TRecordingEngine&>(Form->WebBrowser1->Engine());
    EXPECT_FALSE(engine.verticalScrollBar);
}

TEST_F(GridTest, ShowingTheWindowScansNothing) {
    Form->Show();
    QTest::qWait(50);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Rec.Requests->empty());
    EXPECT_TRUE(Rec.Dialogs->empty());
}

TEST_F(GridTest, EndHaltsAtOnceWithStatusZero) {
    Form->Show();
    QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(*Rec.Halts, std::vector<int>{0});
    EXPECT_TRUE(Form->Handle()->isVisible());
}

TEST_F(GridTest, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn) {
    Form->Show();
    Form->Button2->OnClick = [](vcl::TObject*) { throw vcl::Exception("something broke"); };
    QTest::mouseClick(Form->Button2->Handle(), Qt::LeftButton);
    ASSERT_EQ(Rec.Dialogs->size(), 1u);
    EXPECT_EQ(Rec.Dialogs->front().Kind, vcl::mtError);
    EXPECT_EQ(Rec.Dialogs->front().Text, "something broke");
    QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(*Rec.Halts, std::vector<int>{0});
}

TEST_F(GridTest, DoubleClickAndEnterInTheTreeEnterAFolder) {
    Dir.Touch("a/one.htm");
    Dir.Touch("b/two.htm");
    Form->Show();
    auto* tree = static_cast<QTreeWidget*>(Form->DirectoryListBox1->Handle());
    Form->DirectoryListBox1->SetDirectory(Dir.Path());

    ASSERT_TRUE(Form->DirectoryListBox1->Highlight(Dir.Path() + "/a"));
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(Form->CurrentFolder, Dir.Path() + "/a");
    EXPECT_EQ(Lines(), std::vector<std::string>{"one.htm"});

    Form->DirectoryListBox1->SetDirectory(Dir.Path());
    ASSERT_TRUE(Form->DirectoryListBox1->Highlight(Dir.Path() + "/b"));
    QTest::qWait(10);
    QTreeWidgetItem* item = tree->currentItem();
    QRect r = tree->visualItemRect(item);
    ASSERT_FALSE(r.isEmpty());
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(Form->CurrentFolder, Dir.Path() + "/b");
    EXPECT_EQ(Lines(), std::vector<std::string>{"two.htm"});
    EXPECT_EQ(fs::current_path().string(), Dir.Path() + "/b");
}

// At the first start the tree's current line is the working folder and nothing is listed:
// opening that line lists it, by Enter or by a double click. Once something is listed, opening
// it again scans nothing and leaves the panes alone.
TEST_F(GridTest, TheCurrentFoldersOwnLineListsItWhileNothingIsListed) {
    Dir.Touch("one.htm");
    auto* tree = static_cast<QTreeWidget*>(Form->DirectoryListBox1->Handle());
    const auto byEnter = [&] { QTest::keyClick(tree, Qt::Key_Return); };
    const auto byDoubleClick = [&] {
        const QRect r = tree->visualItemRect(tree->currentItem());
        ASSERT_FALSE(r.isEmpty());
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    };
    const std::pair<const char*, std::function<void()>> ways[] = {{"Enter", byEnter},
                                                                  {"double click", byDoubleClick}};
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        Form = std::make_unique<TForm1>();
        Form->DoCreate();
        tree = static_cast<QTreeWidget*>(Form->DirectoryListBox1->Handle());
        Form->Show();
        QTest::qWait(10);
        Rec.Requests->clear();
        ASSERT_EQ(Form->DirectoryListBox1->Directory(), Dir.Path());
        ASSERT_EQ(tree->currentItem()->toolTip(0).toStdString(), Dir.Path());

        open();
        EXPECT_EQ(Lines(), std::vector<std::string>{"one.htm"});
        EXPECT_EQ(Form->CurrentFolder, Dir.Path());
        EXPECT_EQ(Form->PaneFrame(1)->Caption(), "1");
        const size_t requests = Rec.RequestsTo(Form->WebBrowser1).size();
        EXPECT_GT(requests, 0u);

        Dir.Touch("two.htm");
        open();
        EXPECT_EQ(Lines(), std::vector<std::string>{"one.htm"});
        EXPECT_EQ(Rec.RequestsTo(Form->WebBrowser1).size(), requests);
        EXPECT_TRUE(Rec.Dialogs->empty());
        std::filesystem::remove(Dir.Path() + "/two.htm");
    }
}

TEST_F(GridTest, AFolderThatCannotBeEnteredIsReportedByTheDefaultErrorBox) {
    Dir.Touch("a/one.htm");
    Enter(Dir.Path() + "/a");
    Form->Show();
    Form->DirectoryListBox1->SetDirectory(Dir.Path());
    Dir.Touch("a/one.htm");
    ASSERT_TRUE(Form->DirectoryListBox1->Highlight(Dir.Path() + "/a"));
    fs::remove_all(Dir.Path() + "/a");
    QTest::keyClick(Form->DirectoryListBox1->Handle(), Qt::Key_Return);
    ASSERT_EQ(Rec.Dialogs->size(), 1u);
    EXPECT_NE(Rec.Dialogs->front().Text.find("に移動できません"), std::string::npos);
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), Dir.Path());
}

class DriveTest : public GridTest {
protected:
    void SetUp() override {
        VolA = Dir.MakeFolder("volA");
        VolB = Dir.MakeFolder("volB");
        Dir.Touch("volA/sub/a.htm");
        Dir.Touch("volB/b.htm");
        volumes_ = std::make_unique<testing_support::TVolumesScope>(VolA, VolB);
        GridTest::SetUp();
        Enter(VolA + "/sub");
    }
    void TearDown() override {
        GridTest::TearDown();
        volumes_.reset();
    }
    std::string VolA, VolB;

private:
    std::unique_ptr<testing_support::TVolumesScope> volumes_;
};

TEST_F(DriveTest, AnotherVolumeMovesTheTreeToItsCurrentFolderAndScansIt) {
    Form->DriveComboBox1->SetDrive(VolB);
    EXPECT_EQ(Form->CurrentFolder, VolB);
    EXPECT_EQ(Lines(), std::vector<std::string>{"b.htm"});

    // Back on the first volume, the tree returns to the folder last visited there.
    Form->DriveComboBox1->SetDrive(VolA);
    EXPECT_EQ(Form->CurrentFolder, VolA + "/sub");
    EXPECT_EQ(Lines(), std::vector<std::string>{"a.htm"});
}

TEST_F(DriveTest, TheVolumeAlreadyShownChangesNothing) {
    Rec.Requests->clear();
    Form->DriveComboBox1->SetDrive(VolA);
    EXPECT_EQ(Form->CurrentFolder, VolA + "/sub");
    EXPECT_TRUE(Rec.Requests->empty());
    EXPECT_TRUE(Rec.Dialogs->empty());
}

TEST_F(DriveTest, AVolumeThatCannotBeEnteredIsReportedAndNothingElseChanges) {
    fs::remove_all(VolB);
    Form->Show();
    auto* box = static_cast<QComboBox*>(Form->DriveComboBox1->Handle());
    box->setCurrentIndex(1);
    vcl::Fire([&] { Form->DriveComboBox1->SetDrive(VolB); });
    ASSERT_EQ(Rec.Dialogs->size(), 1u);
    EXPECT_EQ(Form->DriveComboBox1->Drive(), VolB);
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), VolA + "/sub");
    EXPECT_EQ(Lines(), std::vector<std::string>{"a.htm"});
}
