// The memory of a program and of every process it started (the browser engine's zygote,
// renderers, GPU and utility processes), read from /proc.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

struct TProcessMemory {
    pid_t Pid = 0;
    std::string Kind;   // "program", or the engine process's --type ("renderer", "zygote", ...)
    long PssKb = 0;     // proportional: shared pages split among the processes that map them
    long PrivateKb = 0; // unique: pages that no other process maps
    // The proportional set size by kind of page: the process's own heap and stacks, files
    // (libraries, fonts) and shared memory (the engine's buffers between its processes).
    long PssAnonKb = 0;
    long PssFileKb = 0;
    long PssShmemKb = 0;
};

// The process and all its descendants, the process first.
std::vector<TProcessMemory> ProcessTree(pid_t root);

long TotalPssKb(const std::vector<TProcessMemory>& tree);
long TotalPrivateKb(const std::vector<TProcessMemory>& tree);

// The memory of the processes of one kind, added up (Pid 0).
TProcessMemory KindTotal(const std::vector<TProcessMemory>& tree, const std::string& kind);

// How many processes of each kind.
std::map<std::string, int> KindCounts(const std::vector<TProcessMemory>& tree);

} // namespace bench
