#include "vcl/command_line.h"

#include "vcl/filelistbox.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace vcl {

namespace {

constexpr int UsageError = 2;

// Qt's own options, which Qt takes with one dash or two: those followed by a value, and those
// that stand alone. Either kind may also carry its value after '='.
constexpr std::array<std::string_view, 13> QtOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "name"};
constexpr std::array<std::string_view, 9> QtFlags = {"reverse",    "widgetcount", "nograb",
                                                     "dograb",     "sync",        "qmljsdebugger",
                                                     "fontengine", "dialogs",     "testability"};
// Everything after this belongs to the browser engine.
constexpr std::string_view EngineArguments = "--webEngineArgs";

template <size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view n) {
    return std::find(names.begin(), names.end(), n) != names.end();
}

// The path as one line: control characters are shown as '?'.
std::string oneLine(std::string_view path) {
    std::string out = "'";
    for (const char c : path)
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out + "'";
}

TCommandLine exitWith(int code, std::string output, std::string error) {
    TCommandLine result;
    result.Action = TCommandLine::Exit;
    result.ExitCode = code;
    result.Output = std::move(output);
    result.Error = std::move(error);
    return result;
}

TCommandLine usageError(const TProgramCommand& program, const std::string& problem) {
    return exitWith(UsageError, "", program.Name + ": " + problem);
}

bool acceptsFiles(const TProgramCommand& program) {
    return !program.Files.empty();
}

std::string seeHelp(const TProgramCommand& program) {
    return " (see " + program.Name + " --help)";
}

std::string helpText(const TProgramCommand& program) {
    const std::string operand = acceptsFiles(program) ? "[FILE | FOLDER]" : "[FOLDER]";
    return "Usage: " + program.Name + " [OPTION]... " + operand + "\n" + program.Description +
           "\n"
           "Options:\n"
           "  --help       show this help and exit\n"
           "  --version    show the version and exit\n"
           "  --           end of options: the next argument is the path\n"
           "\n"
           "Qt's own options (such as -platform NAME or -style NAME) are passed to Qt, and\n"
           "every argument after --webEngineArgs to the browser engine.\n"
           "An unknown option, a path that does not exist or a file of another kind ends\n"
           "the program with status 2.\n"
           "See " +
           program.Name + "(1).\n";
}

// The option's name without its dashes and without any "=value".
std::string_view optionName(std::string_view arg) {
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    return arg.substr(0, arg.find('='));
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const TProgramCommand& program) {
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == EngineArguments) {
            break;
        } else if (arg == "--help") {
            return exitWith(0, helpText(program), "");
        } else if (arg == "--version") {
            return exitWith(0, program.Name + " " + program.Version + "\n", "");
        } else if (const std::string_view name = optionName(arg);
                   contains(QtOptionsWithValue, name)) {
            if (arg.find('=') == std::string::npos)
                ++i;
        } else if (!contains(QtFlags, name)) {
            return usageError(program, "unknown option " + oneLine(arg) + seeHelp(program));
        }
    }

    TCommandLine result;
    if (paths.empty())
        return result;
    if (paths.size() > 1)
        return usageError(program, "give one path at most, not " + std::to_string(paths.size()) +
                                       seeHelp(program));

    const std::string& given = paths.front();
    std::error_code ec;
    const fs::file_type type =
        given.empty() ? fs::file_type::not_found : fs::status(given, ec).type();
    const fs::path absolute = given.empty() ? fs::path() : fs::absolute(given, ec);
    if (type == fs::file_type::directory) {
        result.Folder = absolute.string();
    } else if (type == fs::file_type::not_found || type == fs::file_type::none) {
        return usageError(
            program, (acceptsFiles(program) ? "no such file or folder: " : "no such folder: ") +
                         oneLine(given));
    } else if (acceptsFiles(program) && type == fs::file_type::regular) {
        // A file the list does not show would open nothing and say nothing.
        if (!FileListShows(absolute.filename().string(), program.Files))
            return usageError(program,
                              "not a file it shows (" + program.Files + "): " + oneLine(given));
        result.Folder = absolute.parent_path().string();
        result.File = absolute.filename().string();
    } else {
        return usageError(program,
                          (acceptsFiles(program) ? "not a file or folder: " : "not a folder: ") +
                              oneLine(given));
    }
    return result;
}

TCommandLine ReadCommandLine(int argc, char** argv, const TProgramCommand& program) {
    TCommandLine command = ParseCommandLine(
        argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{},
        program);
    if (command.Action == TCommandLine::Start && !command.Folder.empty()) {
        std::error_code ec;
        fs::current_path(command.Folder, ec);
        if (ec)
            command = usageError(program,
                                 "cannot enter " + oneLine(command.Folder) + ": " + ec.message());
    }
    if (!command.Output.empty())
        std::fputs(command.Output.c_str(), stdout);
    if (!command.Error.empty())
        std::fprintf(stderr, "%s\n", command.Error.c_str());
    return command;
}

} // namespace vcl
