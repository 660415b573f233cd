// Where a new browser window stands: cut down to the screen's available area, centred, and
// stepped from one window to the next without leaving the area.
#include "vcl/browser/window_place.h"

#include <gtest/gtest.h>

using vcl::NewWindowPlace;

namespace {

// Checks NewWindowPlace, which takes the screen's available area, the wanted client size, the
// frame's margins and the number of windows already open, and returns a client rectangle. A table
// pins exact results; a sweep over many combinations then checks only that client and frame
// together stay inside the area. The margins run left, top, right, bottom, so this frame adds 2 to
// a client's width and 27 to its height.
const QMargins Openbox(1, 22, 1, 5);

QRect outer(const QRect& client, const QMargins& frame) {
    return client.marginsAdded(frame);
}

} // namespace

TEST(WindowPlace, TableOfScreensSizesAndWindowsAlreadyOpen) {
    // With this frame 1024x768 becomes 1026x795, centred in 1600x1000 at 287,102, so the client
    // starts at 288,124. Each open window adds 24 both ways. The fifth step down is cut short at y
    // 227, since 227 + 768 + 5 = 1000. The 287 pixels left on the right hold 11 steps, so the
    // twelfth starts over at the centre.
    struct Case {
        const char* name;
        QRect available;
        QSize wanted;
        QMargins frame;
        int alreadyOpen;
        // The rectangle inside the frame, so its corner is offset by the left and top margins; the
        // last row shows that its size stops at 1x1.
        QRect client;
    } cases[] = {
        {"fits: centred", {0, 0, 1600, 1000}, {1024, 768}, Openbox, 0, {288, 124, 1024, 768}},
        {"the next one a step down and right",
         {0, 0, 1600, 1000},
         {1024, 768},
         Openbox,
         1,
         {312, 148, 1024, 768}},
        {"the last step down and right",
         {0, 0, 1600, 1000},
         {1024, 768},
         Openbox,
         4,
         {384, 220, 1024, 768}},
        {"then right only, at the bottom",
         {0, 0, 1600, 1000},
         {1024, 768},
         Openbox,
         5,
         {408, 227, 1024, 768}},
        {"the last step right",
         {0, 0, 1600, 1000},
         {1024, 768},
         Openbox,
         11,
         {552, 227, 1024, 768}},
        {"then the centre again",
         {0, 0, 1600, 1000},
         {1024, 768},
         Openbox,
         12,
         {288, 124, 1024, 768}},
        {"too tall: cut to the area, below a panel",
         {0, 30, 1280, 690},
         {1024, 768},
         Openbox,
         0,
         {128, 52, 1024, 663}},
        {"no room below: the steps go right only",
         {0, 30, 1280, 690},
         {1024, 768},
         Openbox,
         3,
         {200, 52, 1024, 663}},
        {"no room either way: every window in the same place",
         {0, 0, 800, 600},
         {1024, 768},
         Openbox,
         3,
         {1, 22, 798, 573}},
        {"a second screen to the right",
         {1600, 0, 1920, 1080},
         {1024, 768},
         Openbox,
         0,
         {2048, 164, 1024, 768}},
        {"too wide and tall, no frame known (offscreen)",
         {0, 0, 800, 600},
         {1024, 768},
         {},
         2,
         {0, 0, 800, 600}},
        {"an area smaller than the frame",
         {0, 0, 10, 10},
         {1024, 768},
         QMargins(8, 30, 8, 8),
         0,
         {8, 30, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect place = NewWindowPlace(c.available, c.wanted, c.frame, c.alreadyOpen);
        EXPECT_EQ(place, c.client)
            << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
    }
}

TEST(WindowPlace, EveryWindowFitsInsideTheArea) {
    const QRect areas[] = {
        {0, 0, 1600, 1000}, {0, 30, 1280, 690}, {-1280, 0, 1280, 1024}, {0, 0, 1024, 768}};
    const QSize sizes[] = {{1024, 768}, {300, 200}, {4000, 3000}};
    for (const QRect& area : areas)
        for (const QSize& size : sizes)
            for (int open = 0; open < 40; ++open) {
                const QRect place = NewWindowPlace(area, size, Openbox, open);
                // QRect::contains accepts shared edges, so a window that exactly fills the area
                // passes.
                EXPECT_TRUE(area.contains(outer(place, Openbox)))
                    << area.x() << "," << area.y() << " " << size.width() << "x" << size.height()
                    << " open " << open;
            }
}
