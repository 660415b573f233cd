#include "vcl/browser/console_bound.h"

#include <chrono>

namespace vcl {

bool TConsoleBound::Count(std::int64_t nowMs) {
    if (flooded_)
        return false;
    if (count_ == 0 || nowMs - windowStart_ >= WindowMs) {
        windowStart_ = nowMs;
        count_ = 0;
    }
    flooded_ = ++count_ > Limit;
    return flooded_;
}

bool TConsoleBound::Count() {
    using namespace std::chrono;
    return Count(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace vcl
