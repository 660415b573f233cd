// The programs' command line: one optional path to start in, --help and --version. Qt's own
// options (-platform NAME, -style=NAME, ...) and the browser engine's arguments after
// --webEngineArgs are passed over here and left to Qt, which reads them from the same argv.
#pragma once

#include <string>
#include <vector>

namespace vcl {

// What one program accepts on its command line.
struct TProgramCommand {
    std::string Name;        // "kelmora-grid"
    std::string Version;     // "0.21"
    std::string Description; // the lines of --help between the usage line and the options
    // The file list's mask of the files it opens ("*.htm;*.chm"): a file argument that the list
    // shows starts in its folder. Empty: only folders.
    std::string Files;
};

struct TCommandLine {
    enum TAction { Start, Exit };
    TAction Action = Start;
    int ExitCode = 0;
    std::string Output; // for standard output: the help or the version
    std::string Error;  // one line for standard error
    // The folder to start in, absolute; empty to start where the program was started.
    std::string Folder;
    // The name of the file in Folder to open at start; empty for none.
    std::string File;
};

// Reads the arguments that follow the program's name. Looks at the file system (one status
// query of the path) but changes nothing and opens nothing.
TCommandLine ParseCommandLine(const std::vector<std::string>& args, const TProgramCommand& program);

// What main does before the application exists: parses argv, prints the help, the version or
// the error, and moves the program's working folder to the folder to start in, so that the
// drive box and the folder tree are built there, as when the program is started in it.
TCommandLine ReadCommandLine(int argc, char** argv, const TProgramCommand& program);

} // namespace vcl
