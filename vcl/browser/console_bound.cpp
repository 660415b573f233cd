/*
 * Counts messages in windows that a message opens, not a timer, and latches once flooded, so later
 * calls return false.
 */
#include "vcl/browser/console_bound.h"

#include "vcl/browser/renderer_policy.h"

#include <chrono>

namespace vcl {

TConsoleBound::TConsoleBound()
    : TConsoleBound(RendererLimits->ConsoleLimit, RendererLimits->ConsoleWindowMs) {}

TConsoleBound::TConsoleBound(int limit, int windowMs) : limit_(limit), windowMs_(windowMs) {}

bool TConsoleBound::Count(std::int64_t nowMs) {
    if (flooded_)
        return false;
    if (count_ == 0 || nowMs - windowStart_ >= windowMs_) {
        windowStart_ = nowMs;
        count_ = 0;
    }
    // With a limit of 3, the fourth message in a window returns true.
    flooded_ = ++count_ > limit_;
    return flooded_;
}

bool TConsoleBound::Count() {
    using namespace std::chrono;
    return Count(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace vcl
