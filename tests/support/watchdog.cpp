#include "tests/support/watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

TWatchdog::TWatchdog(std::string what, std::chrono::milliseconds limit) {
    thread_ = std::thread([this, what = std::move(what), limit] {
        std::unique_lock lock(mutex_);
        if (done_.wait_for(lock, limit, [this] { return finished_; }))
            return;
        std::fprintf(stderr, "watchdog: %s did not finish within %lld ms\n", what.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(3);
    });
}

void EndWithin(const std::string& what, std::chrono::milliseconds limit) {
    std::thread([what, limit] {
        std::this_thread::sleep_for(limit);
        std::fprintf(stderr, "watchdog: %s did not finish within %lld ms\n", what.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(3);
    }).detach();
}

TWatchdog::~TWatchdog() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    thread_.join();
}

} // namespace testing_support
