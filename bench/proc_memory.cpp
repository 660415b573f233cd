#include "bench/proc_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace bench {

namespace {

// What a /proc file holds; empty, or what was read, when the process ends meanwhile (a read
// of a gone process fails, where a stream would throw).
std::string readFile(const fs::path& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// The parent of a process: the fourth field of its stat line, after the command name in
// parentheses (which may itself hold spaces and parentheses).
pid_t parentOf(const fs::path& procDir) {
    const std::string stat = readFile(procDir / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

std::string commandLineOf(pid_t pid) {
    std::string cmdline = readFile(fs::path("/proc") / std::to_string(pid) / "cmdline");
    for (char& c : cmdline)
        if (c == '\0')
            c = ' ';
    return cmdline;
}

std::string typeSwitchOf(const std::string& cmdline) {
    const auto at = cmdline.find("--type=");
    if (at == std::string::npos)
        return "other";
    const auto end = cmdline.find(' ', at);
    return cmdline.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
}

// A process forked by a zygote keeps the zygote's command line: the sandboxed zygote forks
// renderers, the one without the zygote sandbox forks utility processes.
std::string kindOf(const std::string& cmdline, const std::string& parentCmdline) {
    const std::string type = typeSwitchOf(cmdline);
    if (type != "zygote" || typeSwitchOf(parentCmdline) != "zygote")
        return type;
    return parentCmdline.find("--no-zygote-sandbox") != std::string::npos ? "utility" : "renderer";
}

TProcessMemory memoryOf(pid_t pid, const std::string& kind) {
    TProcessMemory m{pid, kind};
    std::istringstream in(readFile(fs::path("/proc") / std::to_string(pid) / "smaps_rollup"));
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "Pss:" && in >> value)
            m.PssKb = value;
        else if (key == "Pss_Anon:" && in >> value)
            m.PssAnonKb = value;
        else if (key == "Pss_File:" && in >> value)
            m.PssFileKb = value;
        else if (key == "Pss_Shmem:" && in >> value)
            m.PssShmemKb = value;
        else if ((key == "Private_Clean:" || key == "Private_Dirty:") && in >> value)
            m.PrivateKb += value;
        in.ignore(1 << 20, '\n');
    }
    return m;
}

} // namespace

std::vector<TProcessMemory> ProcessTree(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        children.emplace(parentOf(entry.path()), std::atoi(name.c_str()));
    }
    std::vector<TProcessMemory> tree{memoryOf(root, "program")};
    std::vector<std::pair<pid_t, std::string>> open{{root, commandLineOf(root)}};
    while (!open.empty()) {
        const auto [pid, cmdline] = open.back();
        open.pop_back();
        auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it) {
            const std::string childCmdline = commandLineOf(it->second);
            tree.push_back(memoryOf(it->second, kindOf(childCmdline, cmdline)));
            open.emplace_back(it->second, childCmdline);
        }
    }
    return tree;
}

long TotalPssKb(const std::vector<TProcessMemory>& tree) {
    long total = 0;
    for (const auto& p : tree)
        total += p.PssKb;
    return total;
}

long TotalPrivateKb(const std::vector<TProcessMemory>& tree) {
    long total = 0;
    for (const auto& p : tree)
        total += p.PrivateKb;
    return total;
}

TProcessMemory KindTotal(const std::vector<TProcessMemory>& tree, const std::string& kind) {
    TProcessMemory total;
    total.Kind = kind;
    for (const auto& p : tree)
        if (p.Kind == kind) {
            total.PssKb += p.PssKb;
            total.PrivateKb += p.PrivateKb;
            total.PssAnonKb += p.PssAnonKb;
            total.PssFileKb += p.PssFileKb;
            total.PssShmemKb += p.PssShmemKb;
        }
    return total;
}

std::map<std::string, int> KindCounts(const std::vector<TProcessMemory>& tree) {
    std::map<std::string, int> counts;
    for (const auto& p : tree)
        ++counts[p.Kind];
    return counts;
}

} // namespace bench
