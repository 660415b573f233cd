#include "tests/session/run_session.h"

#include "tests/support/temp_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {

TSessionEnd RunSession(const std::vector<std::string>& steps, std::chrono::seconds limit,
                       const std::map<std::string, std::string>& environment) {
    TTempFolder folder;
    const std::string errorsFile = folder.Path() + "/stderr";

    std::vector<std::string> args{GRID_SESSION};
    args.insert(args.end(), steps.begin(), steps.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!environment.count(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT, 0600);
    // A group of its own, so that the engine's processes go with it when it is killed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    TSessionEnd end;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        end.Errors = "cannot start " + args[0];
        return end;
    }
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            end.Ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() - start > limit) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    end.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (end.Ended && WIFEXITED(status))
        end.ExitStatus = WEXITSTATUS(status);
    if (end.Ended && WIFSIGNALED(status))
        end.Signal = WTERMSIG(status);
    // The engine's helpers left in the group are not the program's; they go too.
    kill(-pid, SIGKILL);
    std::ifstream in(errorsFile);
    std::ostringstream text;
    text << in.rdbuf();
    end.Errors = text.str();
    return end;
}

} // namespace testing_support
