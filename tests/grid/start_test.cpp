// kelmora-grid started with a folder on its command line: it starts in that folder and shows
// its pages at once, as entering the folder in the tree does; without one nothing is scanned.
#include "tests/grid/grid_fixture.h"

#include "vcl/application.h"
#include "vcl/command_line.h"
#include "vcl/volumes.h"

#include <QApplication>

namespace fs = std::filesystem;

class GridStartTest : public GridTest {
protected:
    // Starts the window the way main does with these arguments: the command line is read
    // (which moves to the folder), the window is built there, shown, and then started.
    vcl::TCommandLine StartWith(const std::vector<std::string>& args) {
        vcl::TCommandLine command = vcl::ParseCommandLine(args, GridCommand);
        EXPECT_EQ(command.Action, vcl::TCommandLine::Start) << command.Error;
        if (!command.Folder.empty())
            fs::current_path(command.Folder);
        Form = std::make_unique<TForm1>();
        Form->DoCreate();
        Form->Show();
        bool shownWhenStarted = false;
        vcl::Application->Run([&] {
            shownWhenStarted = Form->Handle()->isVisible();
            Form->OpenStartFolder(command);
            QCoreApplication::exit(0);
        });
        EXPECT_TRUE(shownWhenStarted);
        return command;
    }
};

TEST_F(GridStartTest, AFolderArgumentIsShownAtOnceAsIfEnteredInTheTree) {
    for (const char* name : {"b.htm", "a.html", "c.mht", "skip.txt"})
        Dir.Touch(std::string("saved pages/") + name);
    Dir.Touch("saved pages/inner/deeper.htm");
    const std::string folder = Dir.Path() + "/saved pages";

    StartWith({folder});

    EXPECT_EQ(Form->DirectoryListBox1->Directory(), folder);
    EXPECT_EQ(Form->DriveComboBox1->Drive(), vcl::Volumes->VolumeOf(folder));
    EXPECT_EQ(Form->CurrentFolder, folder);
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.21");
    EXPECT_EQ(Form->EntryCount, 3);
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(Form->CurrentPage, 1);
    // Page 1 in the panes: each pane first blank, then its entry.
    const auto pane1 = Rec.RequestsTo(Form->WebBrowser1);
    ASSERT_EQ(pane1.size(), 2u);
    EXPECT_EQ(pane1[1].Narrow(), folder + "/" + Lines()[0]);
    EXPECT_EQ(Form->GroupBox1->Caption(), "1");
    EXPECT_TRUE(Rec.Dialogs->empty());
}

TEST_F(GridStartTest, ARelativeFolderIsTakenFromWhereTheProgramWasStarted) {
    Dir.Touch("here/one.htm");
    fs::current_path(Dir.Path());
    StartWith({"here"});
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), Dir.Path() + "/here");
    EXPECT_EQ(Lines(), std::vector<std::string>{"one.htm"});
}

TEST_F(GridStartTest, WithoutAFolderNothingIsScanned) {
    Dir.Touch("one.htm");
    StartWith({});
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), Dir.Path());
    EXPECT_EQ(Form->CurrentFolder, "");
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Rec.Requests->empty());
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.21");
}

TEST_F(GridStartTest, AFolderWithTooManyPagesIsRefusedAsInTheTree) {
    for (int i = 0; i < 4501; ++i)
        Dir.Touch("many/p" + std::to_string(i) + ".htm", "");
    StartWith({Dir.Path() + "/many"});
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"ファイル数オーバーフローです", "ドライブが異常です"}));
    EXPECT_EQ(Form->DirectoryListBox1->Directory(), Dir.Path() + "/many");
    EXPECT_TRUE(Lines().empty());
}
