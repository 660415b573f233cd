// Ends the test program with a message when a piece of a test runs past its time, so that
// a hang shows as a failure instead of holding up the whole run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class TWatchdog {
public:
    TWatchdog(std::string what, std::chrono::milliseconds limit);
    ~TWatchdog();
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// Ends the program with a message unless it has ended by itself within the limit; for the
// end of a test program, whose clean-up would otherwise wait for ever on whatever a failing
// test left blocked.
void EndWithin(const std::string& what, std::chrono::milliseconds limit);

} // namespace testing_support
