// The programs' command line: paths, --help, --version, Qt's own options and errors.
#include "tests/support/temp_folder.h"
#include "vcl/command_line.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using namespace vcl;
namespace fs = std::filesystem;

namespace {

// Checks how arguments become a TCommandLine: an action, an exit code, a folder and file to start
// with, and text for standard output or standard error. ParseCommandLine is tested through a table
// of arguments and for help and version; it returns its texts in the result. ReadCommandLine is
// tested on a real argv, where it also prints the error and changes the current folder. The last
// field of a program is its file mask, and an empty one, as here, means that it takes folders
// only.
const TProgramCommand Folders{"kelmora-grid", "0.21", "Shows a folder.\n", ""};
// Patterns are separated by semicolons and match in any case, so "*.mht" takes Upper.MHT.
const TProgramCommand FilesOrFolders{"kelmora-single", "0.05", "Shows a file.\n", "*.htm;*.mht"};

class CommandLineTest : public ::testing::Test {
protected:
    // Builds one entry for each kind of path the table needs. The fixture is made anew for each
    // test, so a test may change the current folder without upsetting the paths of the next.
    void SetUp() override {
        Dir.Touch("pages/index.htm");
        Dir.Touch("pages/notes.txt");
        Dir.Touch("pages/Upper.MHT");
        Dir.Touch("pages/.hidden.htm");
        Dir.MakeFolder("pages/sub");
        Dir.MakeFolder("-dash");
        // Opening a pipe for reading blocks until a writer appears, so a parser that opened this
        // one would hang instead of failing. The assertion ends the test before its body if the
        // pipe can't be made.
        ASSERT_EQ(mkfifo((Dir.Path() + "/pipe.htm").c_str(), 0600), 0);
        // The target need not exist for the link to be made; here it is missing, which makes the
        // link a broken one.
        fs::create_symlink(Dir.Path() + "/gone", Dir.Path() + "/broken.htm");
        // The table's relative paths are resolved against the process's current folder, so this
        // has to come after the entries are made and before any parsing.
        fs::current_path(Dir.Path());
    }
    testing_support::TTempFolder Dir;
};

struct Case {
    const char* name;
    const TProgramCommand* program;
    std::vector<std::string> args;
    TCommandLine::TAction action;
    // 0 for a start, and for help and version; 2 for every error in the table.
    int exitCode;
    std::string folder; // relative to the temporary folder; "." is the folder itself
    std::string file;
    // An empty text goes with the rows that start.
    std::string error; // the start of the one line on standard error
};

TEST_F(CommandLineTest, ArgumentTable) {
    const auto S = TCommandLine::Start;
    const auto X = TCommandLine::Exit;
    const Case cases[] = {
        {"none", &Folders, {}, S, 0, "", "", ""},
        {"folder", &Folders, {"pages"}, S, 0, "pages", "", ""},
        {"folder, absolute", &Folders, {Dir.Path() + "/pages/sub"}, S, 0, "pages/sub", "", ""},
        {"folder with a trailing slash", &FilesOrFolders, {"pages/"}, S, 0, "pages/", "", ""},
        {"file", &FilesOrFolders, {"pages/index.htm"}, S, 0, "pages", "index.htm", ""},
        {"file the mask takes in any case",
         &FilesOrFolders,
         {"pages/Upper.MHT"},
         S,
         0,
         "pages",
         "Upper.MHT",
         ""},
        {"file outside the mask",
         &FilesOrFolders,
         {"pages/notes.txt"},
         X,
         2,
         "",
         "",
         "kelmora-single: not a file it shows (*.htm;*.mht): 'pages/notes.txt'"},
        {"hidden file, which the list does not show",
         &FilesOrFolders,
         {"pages/.hidden.htm"},
         X,
         2,
         "",
         "",
         "kelmora-single: not a file it shows"},
        {"folder for the file program", &FilesOrFolders, {"pages"}, S, 0, "pages", "", ""},
        {"file for the folder program",
         &Folders,
         {"pages/index.htm"},
         X,
         2,
         "",
         "",
         "kelmora-grid: not a folder: 'pages/index.htm'"},
        {"missing folder",
         &Folders,
         {"nowhere"},
         X,
         2,
         "",
         "",
         "kelmora-grid: no such folder: 'nowhere'"},
        {"missing file",
         &FilesOrFolders,
         {"pages/gone.htm"},
         X,
         2,
         "",
         "",
         "kelmora-single: no such file or folder: 'pages/gone.htm'"},
        {"empty path", &FilesOrFolders, {""}, X, 2, "", "", "kelmora-single: no such file"},
        {"broken link",
         &FilesOrFolders,
         {"broken.htm"},
         X,
         2,
         "",
         "",
         "kelmora-single: no such file or folder"},
        {"a pipe is never opened",
         &FilesOrFolders,
         {"pipe.htm"},
         X,
         2,
         "",
         "",
         "kelmora-single: not a file or folder: 'pipe.htm'"},
        {"a path with a line break stays one line",
         &Folders,
         {"a\nb"},
         X,
         2,
         "",
         "",
         "kelmora-grid: no such folder: 'a?b'"},
        {"unknown option",
         &Folders,
         {"--frobnicate"},
         X,
         2,
         "",
         "",
         "kelmora-grid: unknown option '--frobnicate' (see kelmora-grid --help)"},
        {"unknown short option",
         &FilesOrFolders,
         {"-x", "pages"},
         X,
         2,
         "",
         "",
         "kelmora-single: unknown option '-x'"},
        {"two paths",
         &FilesOrFolders,
         {"pages", "pages/sub"},
         X,
         2,
         "",
         "",
         "kelmora-single: give one path at most, not 2"},
        {"Qt's options and their values",
         &Folders,
         {"-platform", "offscreen", "--style=fusion", "-reverse", "pages", "-qwindowtitle", "t"},
         S,
         0,
         "pages",
         "",
         ""},
        {"the engine's arguments are left alone",
         &Folders,
         {"pages", "--webEngineArgs", "--unknown-to-us", "x"},
         S,
         0,
         "pages",
         "",
         ""},
        {"after -- a dash starts a path", &Folders, {"--", "-dash"}, S, 0, "-dash", "", ""},
        {"a lone dash is a path",
         &Folders,
         {"-"},
         X,
         2,
         "",
         "",
         "kelmora-grid: no such folder: '-'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCommandLine r = ParseCommandLine(c.args, *c.program);
        EXPECT_EQ(r.Action, c.action);
        EXPECT_EQ(r.ExitCode, c.exitCode);
        // The parser returns full paths even for relative arguments, so the expected one is joined
        // to the temporary folder: "pages" becomes that folder's path plus "/pages", and "pages/"
        // keeps its slash. An empty field is handled apart, because joining an empty path would
        // give the temporary folder itself with a slash after it.
        const std::string folder =
            c.folder.empty() ? "" : (fs::path(Dir.Path()) / c.folder).string();
        EXPECT_EQ(r.Folder, folder);
        EXPECT_EQ(r.File, c.file);
        // Only as many characters as the row gives are compared, so a row may stop early, as the
        // one for the empty path does at "no such file".
        EXPECT_EQ(r.Error.substr(0, c.error.size()), c.error) << r.Error;
        // The message carries no line break of its own, not even at its end; ReadCommandLine adds
        // the final one when it prints. A break inside an argument is shown as a question mark.
        EXPECT_EQ(r.Error.find('\n'), std::string::npos);
        EXPECT_EQ(r.Output, "");
    }
}

TEST_F(CommandLineTest, HelpAndVersionEndBeforeAnyPathIsLookedAt) {
    // The missing folder comes first and alone would end with exit code 2, yet the version still
    // wins with 0.
    const TCommandLine version = ParseCommandLine({"nowhere", "--version"}, Folders);
    EXPECT_EQ(version.Action, TCommandLine::Exit);
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Output, "kelmora-grid 0.21\n");
    EXPECT_EQ(ParseCommandLine({"--version"}, FilesOrFolders).Output, "kelmora-single 0.05\n");

    const TCommandLine help = ParseCommandLine({"--help"}, FilesOrFolders);
    EXPECT_EQ(help.Action, TCommandLine::Exit);
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Error, "");
    // The usage line depends on the mask: a program with one offers FILE or FOLDER, a program
    // without one offers FOLDER only.
    EXPECT_TRUE(help.Output.starts_with("Usage: kelmora-single [OPTION]... [FILE | FOLDER]\n"))
        << help.Output;
    EXPECT_NE(help.Output.find("Shows a file.\n"), std::string::npos);
    EXPECT_NE(help.Output.find("--version"), std::string::npos);
    EXPECT_TRUE(ParseCommandLine({"--help"}, Folders)
                    .Output.starts_with("Usage: kelmora-grid [OPTION]... [FOLDER]\n"));
    // One screen: at most 24 lines of at most 80 columns.
    int lines = 0;
    size_t start = 0;
    // Each turn takes the text from start up to the next line break, and the break is not counted
    // in the width. Widths are in bytes, which equal columns for plain ASCII text.
    for (size_t end; (end = help.Output.find('\n', start)) != std::string::npos; start = end + 1) {
        ++lines;
        EXPECT_LE(end - start, 80u) << help.Output.substr(start, end - start);
    }
    EXPECT_LE(lines, 24);

    // An unknown option met first is the error, even with --help after it.
    EXPECT_EQ(ParseCommandLine({"--bad", "--help"}, Folders).ExitCode, 2);
}

TEST_F(CommandLineTest, ReadingMovesToTheFolderToStartIn) {
    std::string program = "kelmora-single";
    std::string path = "pages/index.htm";
    // The array follows the convention of main: the program's name first and a null pointer last.
    // The count passed below is 2, which leaves out the null. The strings are not const because
    // argv needs writable characters.
    char* argv[] = {program.data(), path.data(), nullptr};
    // Both streams are captured before the call, since a normal start must print nothing on
    // either.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const TCommandLine r = ReadCommandLine(2, argv, FilesOrFolders);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(r.Action, TCommandLine::Start);
    // The argument names a file, and the process ends up in the folder that holds it. The expected
    // path is made canonical because the system reports the current folder with links resolved,
    // while the temporary folder's path may contain one.
    EXPECT_EQ(fs::current_path(), fs::canonical(Dir.Path() + "/pages"));

    std::string bad = "--nope";
    char* badArgv[] = {program.data(), bad.data(), nullptr};
    testing::internal::CaptureStderr();
    // An error is printed and returned, not acted on by ending the process, so the caller decides
    // when to exit with the code.
    EXPECT_EQ(ReadCommandLine(2, badArgv, FilesOrFolders).ExitCode, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kelmora-single: unknown option '--nope' (see kelmora-single --help)\n");
}

} // namespace
