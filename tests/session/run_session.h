// Runs kelmora-grid driven by its steps (grid_session) as a program of its own and watches
// how it ends, killing it (and its engine's processes) when it outlives its time.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct TSessionEnd {
    bool Ended = false;  // false: still running at the limit, and killed
    int ExitStatus = -1; // when it exited
    int Signal = 0;      // when a signal ended it
    double Seconds = 0;  // from the start to its end (or to the limit)
    std::string Errors;  // what it wrote on standard error
};

TSessionEnd RunSession(const std::vector<std::string>& steps, std::chrono::seconds limit,
                       const std::map<std::string, std::string>& environment = {});

} // namespace testing_support
