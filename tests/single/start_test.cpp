// The window at start, maximised and restored, the file list's filter, the chain drive box →
// folder tree → file list, and "End".
#include "tests/single/single_fixture.h"

#include "tests/support/stand_in_volumes.h"
#include "vcl/event.h"
#include "vcl/volumes.h"

#include <QScreen>

namespace fs = std::filesystem;

TEST_F(SingleTest, CreatedAtOneHundredWithItsDesignAndTheStartState) {
    EXPECT_EQ(Form->Left(), 100);
    EXPECT_EQ(Form->Top(), 100);
    EXPECT_EQ(Form->ClientWidth(), 820);
    EXPECT_EQ(Form->ClientHeight(), 544);
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.05");
    EXPECT_EQ(Form->TitleText, "Kelmora ver.0.04");
    EXPECT_EQ(Form->WindowState(), vcl::wsMaximized);
    EXPECT_TRUE(Form->KeyPreview());
    EXPECT_EQ(Form->OneClickMode, 1);
    EXPECT_TRUE(Form->CheckBox1->Checked());
    EXPECT_EQ(Form->CheckBox1->Caption(), "one click");
    EXPECT_EQ(Form->Button1->Caption(), "End");
    EXPECT_EQ(Form->FileListBox1->Mask(), "*.htm;*.html;*.mht;*.chm");
    EXPECT_EQ(Form->FileListBox1->Directory(), Dir.Path());
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), Dir.Path());
    EXPECT_EQ(Form->SelectedFile, "");
    EXPECT_EQ(Form->LastWidth, Form->Width());
    EXPECT_EQ(Form->BrowserLeft, 232);
    EXPECT_EQ(Form->BrowserTop, 16);
    EXPECT_EQ(Form->DirListTop, 56);

    struct Place {
        vcl::TControl* control;
        int left, top, width, height;
    } places[] = {
        {Form->WebBrowser1, 232, 16, 569, 513},      {Form->DriveComboBox1, 24, 16, 177, 21},
        {Form->DirectoryListBox1, 24, 56, 177, 185}, {Form->FileListBox1, 24, 256, 177, 233},
        {Form->Button1, 144, 504, 49, 25},           {Form->CheckBox1, 40, 504, 81, 25},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.left * 1000 + p.top);
        EXPECT_EQ(p.control->Parent(), Form.get());
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        EXPECT_EQ(p.control->Width(), p.width);
        EXPECT_EQ(p.control->Height(), p.height);
    }
}

TEST_F(SingleTest, ShownMaximisedWithTheDesignTitleAndTheLayoutApplied) {
    Dir.Touch("index.htm");
    Dir.Touch("sub/other.htm");
    Form = std::make_unique<TForm1>();
    Form->DoCreate();
    ShowWindow();
    EXPECT_TRUE(Form->Handle()->isMaximized());
    EXPECT_EQ(Form->WindowState(), vcl::wsMaximized);
    const QRect screen = Form->Handle()->screen()->availableGeometry();
    EXPECT_EQ(Form->Width(), screen.width());
    // The drive box announced its volume, which is the tree's already: nothing changed.
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.05");
    // The three controls show the working folder.
    EXPECT_EQ(Names(), std::vector<std::string>{"index.htm"});
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), Dir.Path());
    EXPECT_EQ(Form->LastWidth, Form->Width());
    EXPECT_EQ(Form->WebBrowser1->Width(), Form->Width() - 232 - 30);
    EXPECT_EQ(Form->WebBrowser1->Height(), Form->Height() - 16 - 50);
    EXPECT_EQ(Form->FileListBox1->Top(), Form->Height() * 101 / 200);
    EXPECT_TRUE(Rec.Requests->empty());
    EXPECT_TRUE(Rec.Dialogs->empty());
}

TEST_F(SingleTest, TheFirstChangeOfFolderShowsTheTitleTextAndThatFoldersFiles) {
    Dir.Touch("sub/b.htm");
    Dir.Touch("sub/a.html");
    ShowWindow();
    Enter(Dir.Path() + "/sub");
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.04");
    EXPECT_EQ(Form->FileListBox1->Directory(), Dir.Path() + "/sub");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.html", "b.htm"}));
    EXPECT_EQ(Form->FileListBox1->ItemIndex(), -1);
    EXPECT_TRUE(Rec.Requests->empty());
}

TEST_F(SingleTest, RestoringBringsTheDesignSizeAtOneHundredAndTheLayoutFollows) {
    const int designWidth = Form->Width();
    const int designHeight = Form->Height();
    ShowWindow();
    ASSERT_NE(Form->Width(), designWidth);
    Form->SetWindowState(vcl::wsNormal);
    QTest::qWait(20);
    EXPECT_FALSE(Form->Handle()->isMaximized());
    EXPECT_EQ(Form->Left(), 100);
    EXPECT_EQ(Form->Top(), 100);
    EXPECT_EQ(Form->Width(), designWidth);
    EXPECT_EQ(Form->Height(), designHeight);
    EXPECT_EQ(Form->LastWidth, designWidth);
    EXPECT_EQ(Form->WebBrowser1->Width(), designWidth - 232 - 30);
    EXPECT_EQ(Form->WebBrowser1->Height(), designHeight - 16 - 50);
    EXPECT_EQ(Form->Button1->Top(), designHeight - 25 - 50);

    // Maximised again, and restored once more: the same place and size.
    Form->SetWindowState(vcl::wsMaximized);
    QTest::qWait(20);
    EXPECT_TRUE(Form->Handle()->isMaximized());
    Form->SetWindowState(vcl::wsNormal);
    QTest::qWait(20);
    EXPECT_EQ(Form->Handle()->frameGeometry(), QRect(100, 100, designWidth, designHeight));
}

// In name order, as kelmora-grid lists the same folder: letters compared upper-cased, so '_'
// comes after them.
TEST_F(SingleTest, TheFileListHoldsTheSortedOrdinaryFilesOfTheFourPatterns) {
    for (const char* name : {"b.htm", "A.HTM", "c.html", "page.Htm", "d.mht", "help.chm",
                             "report.old.HTML", "index.htm.bak", "notes.txt", "htm", ".hidden.htm",
                             "x.htmx", "folder.htm/inner.htm", "_under.htm", "Zeta.htm"})
        Dir.Touch(std::string("f/") + name);
    const std::string odd = "caf\xe9\xff.htm"; // not UTF-8
    Dir.Touch("f/" + odd);
    fs::create_symlink(Dir.Path() + "/f/b.htm", Dir.Path() + "/f/link.htm");
    fs::create_symlink(Dir.Path() + "/f/folder.htm", Dir.Path() + "/f/dirlink.htm");
    Enter(Dir.Path() + "/f");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.HTM", "b.htm", "c.html", odd, "d.mht",
                                                 "help.chm", "link.htm", "page.Htm",
                                                 "report.old.HTML", "Zeta.htm", "_under.htm"}));

    // Another mask reloads the list with nothing selected.
    Form->FileListBox1->SetItemIndex(2);
    Form->FileListBox1->SetMask("*.TXT; *.bak");
    EXPECT_EQ(Names(), (std::vector<std::string>{"index.htm.bak", "notes.txt"}));
    EXPECT_EQ(Form->FileListBox1->ItemIndex(), -1);
    EXPECT_EQ(Form->FileListBox1->FileName(), "");
}

TEST_F(SingleTest, AFolderWithoutMatchingFilesGivesAnEmptyList) {
    Dir.Touch("none/readme.txt");
    Dir.MakeFolder("none/pages.htm");
    Enter(Dir.Path() + "/none");
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.04");
}

TEST_F(SingleTest, EndHaltsAtOnceFromAnyState) {
    Dir.Touch("a.htm");
    Form->FileListBox1->SetDirectory(Dir.Path());
    ShowWindow();
    QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
    Form->CheckBox1->SetChecked(false);
    Click("a.htm");
    Key(Form->Button1, Qt::Key_Return);
    EXPECT_EQ(*Rec.Halts, (std::vector<int>{0, 0}));
    EXPECT_TRUE(Form->Handle()->isVisible());
}

class DriveTest : public SingleTest {
protected:
    void SetUp() override {
        VolA = Dir.MakeFolder("volA");
        VolB = Dir.MakeFolder("volB");
        Dir.Touch("volA/sub/a.htm");
        Dir.Touch("volB/b.htm");
        volumes_ = std::make_unique<testing_support::TVolumesScope>(VolA, VolB);
        SingleTest::SetUp();
        Enter(VolA + "/sub");
    }
    void TearDown() override {
        SingleTest::TearDown();
        volumes_.reset();
    }
    std::string VolA, VolB;

private:
    std::unique_ptr<testing_support::TVolumesScope> volumes_;
};

TEST_F(DriveTest, AnotherDriveMovesTheTreeAndReloadsTheFileList) {
    Form->DriveComboBox1->SetDrive(VolB);
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), VolB);
    EXPECT_EQ(Form->FileListBox1->Directory(), VolB);
    EXPECT_EQ(Names(), std::vector<std::string>{"b.htm"});

    Form->DriveComboBox1->SetDrive(VolA);
    EXPECT_EQ(Form->FileListBox1->Directory(), VolA + "/sub");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.htm"});
}

TEST_F(DriveTest, TheSameDriveAgainChangesNothing) {
    Form->FileListBox1->SetItemIndex(0);
    Form->SetCaption("unchanged");
    Form->DriveComboBox1->SetDrive(VolA);
    EXPECT_EQ(Form->Caption(), "unchanged");
    EXPECT_EQ(Form->FileListBox1->ItemIndex(), 0);
    EXPECT_TRUE(Rec.Requests->empty());
}

TEST_F(DriveTest, ADriveThatCannotBeEnteredIsReportedAndTheRestStaysAsItWas) {
    fs::remove_all(VolB);
    Form->SetCaption("unchanged");
    ShowWindow();
    vcl::Fire([&] { Form->DriveComboBox1->SetDrive(VolB); });
    ASSERT_EQ(Rec.Dialogs->size(), 1u);
    EXPECT_EQ(Rec.Dialogs->front().Kind, vcl::mtError);
    EXPECT_EQ(Form->DriveComboBox1->Drive(), VolB);
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), VolA + "/sub");
    EXPECT_EQ(Form->FileListBox1->Directory(), VolA + "/sub");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.htm"});
    EXPECT_EQ(Form->Caption(), "unchanged");
}
