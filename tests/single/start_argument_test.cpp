// kelmora-single started with a file or a folder on its command line: it starts in the folder
// (of the file); a file is chosen in the list and opened as a click in one-click mode does.
#include "tests/single/single_fixture.h"

#include "vcl/application.h"
#include "vcl/command_line.h"

#include <QApplication>

namespace fs = std::filesystem;

class SingleStartTest : public SingleTest {
protected:
    // Starts the window the way main does: the command line is read (which moves to the
    // folder), the window is built there, shown, and then started.
    void StartWith(const std::vector<std::string>& args) {
        const vcl::TCommandLine command = vcl::ParseCommandLine(args, SingleCommand);
        ASSERT_EQ(command.Action, vcl::TCommandLine::Start) << command.Error;
        if (!command.Folder.empty())
            fs::current_path(command.Folder);
        Form = std::make_unique<TForm1>();
        Form->DoCreate();
        ShowWindow();
        vcl::Application->Run([&] {
            Form->OpenStartFile(command);
            QCoreApplication::exit(0);
        });
    }
};

TEST_F(SingleStartTest, AFileIsChosenInItsFolderAndOpenedAsAClickDoes) {
    Dir.Touch("site/a.htm");
    const std::string page = Dir.Touch("site/b page.html");
    Dir.Touch("site/c.mht");
    Dir.Touch("elsewhere/x.htm");
    fs::current_path(Dir.Path() + "/elsewhere");

    StartWith({page});

    EXPECT_EQ(Form->DirectoryListBox1->Directory(), Dir.Path() + "/site");
    EXPECT_EQ(Form->FileListBox1->Directory(), Dir.Path() + "/site");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.htm", "b page.html", "c.mht"}));
    EXPECT_EQ(Form->FileListBox1->ItemIndex(), 1);
    EXPECT_EQ(Form->SelectedFile, page);
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.04   b page.html");
    EXPECT_EQ(Opened(), std::vector<std::string>{page});
    EXPECT_TRUE(Texts().empty());
}

TEST_F(SingleStartTest, ArgumentsThatOpenNothing) {
    struct Case {
        const char* name;
        std::string arg;
        std::string caption;
        int selected;
    } cases[] = {
        {"a folder starts there as the design has it", "site", "Kelmora ver.0.05", -1},
        {"a listed file whose spelling does not open names it in the title", "site/Mixed.Htm",
         "Kelmora ver.0.04   Mixed.Htm", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dir.Touch("site/Mixed.Htm");
        Dir.Touch("site/notes.txt");
        fs::current_path(Dir.Path());
        Rec.Requests->clear();
        StartWith({c.arg});
        EXPECT_EQ(Form->FileListBox1->Directory(), Dir.Path() + "/site");
        EXPECT_EQ(Names(), std::vector<std::string>{"Mixed.Htm"});
        EXPECT_EQ(Form->FileListBox1->ItemIndex(), c.selected);
        EXPECT_EQ(Form->Caption(), c.caption);
        EXPECT_TRUE(Opened().empty());
        EXPECT_TRUE(Texts().empty());
    }
}

// A file the list does not show would open a blank pane without a word: it is refused with one
// line, as a missing path is, before any window exists.
TEST_F(SingleStartTest, AFileOfAnotherKindIsRefusedBeforeTheStart) {
    Dir.Touch("site/notes.hhp");
    Dir.Touch("site/page.htm.txt");
    for (const char* arg : {"site/notes.hhp", "site/page.htm.txt"}) {
        SCOPED_TRACE(arg);
        const vcl::TCommandLine command = vcl::ParseCommandLine({arg}, SingleCommand);
        EXPECT_EQ(command.Action, vcl::TCommandLine::Exit);
        EXPECT_EQ(command.ExitCode, 2);
        EXPECT_EQ(command.Error, std::string("kelmora-single: not a file it shows (") +
                                     FileListMask + "): '" + arg + "'");
    }
}

TEST_F(SingleStartTest, WithoutAnArgumentNothingIsChosen) {
    Dir.Touch("index.htm");
    StartWith({});
    EXPECT_EQ(Form->FileListBox1->Directory(), Dir.Path());
    EXPECT_EQ(Form->FileListBox1->ItemIndex(), -1);
    EXPECT_EQ(Form->Caption(), "Kelmora ver.0.05");
    EXPECT_TRUE(Opened().empty());
}
