// When a page's console writes count as a flood: more than the limit within one window.
#include "vcl/browser/console_bound.h"
#include "vcl/browser/renderer_policy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using vcl::TConsoleBound;

struct Burst {
    std::int64_t StartMs;
    int Messages;
    int OverMs; // the messages are spread evenly over this many milliseconds
};

// The index of the message (over all bursts) that Count reported, -1 when none was.
long long Flooded(const std::vector<Burst>& bursts) {
    TConsoleBound bound;
    long long index = 0;
    long long found = -1;
    for (const Burst& b : bursts)
        for (int i = 0; i < b.Messages; ++i, ++index)
            if (bound.Count(b.StartMs + std::int64_t(i) * b.OverMs / b.Messages)) {
                EXPECT_EQ(found, -1) << "reported twice";
                found = index;
            }
    return found;
}

} // namespace

TEST(ConsoleBound, MoreThanTheLimitWithinAWindowIsAFloodReportedOnce) {
    const int limit = vcl::TRendererLimits{}.ConsoleLimit;
    const int window = vcl::TRendererLimits{}.ConsoleWindowMs;
    struct Case {
        const char* What;
        std::vector<Burst> Bursts;
        long long Expected;
    } cases[] = {
        {"the limit at once", {{0, limit, 0}}, -1},
        {"one more than the limit at once", {{0, limit + 1, 0}}, limit},
        {"ten times the limit each second", {{5000, 100 * limit, 10 * window}}, limit},
        {"the limit in each of ten windows", {{0, 10 * limit, 10 * window}}, -1},
        {"the limit, a pause, the limit", {{0, limit, 10}, {window + 20, limit, 10}}, -1},
        {"the limit, then one more as the window ends", {{0, limit, 0}, {window - 1, 1, 0}}, limit},
        {"the limit, then one more as the next window starts", {{0, limit, 0}, {window, 1, 0}}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Flooded(c.Bursts), c.Expected) << c.What;
}
