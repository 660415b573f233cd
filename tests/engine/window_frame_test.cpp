// kelmora-grid with the real engine under a window manager: the main window and a browser
// window are each made once and keep their X window through their first page, and a browser
// window stands inside the screen's available area.
#include "tests/engine/engine_fixture.h"
#include "tests/support/x11_frame.h"

#include "vcl/browser/browser_window.h"

#include <QCursor>
#include <QScreen>
#include <QTest>
#include <QWebEngineView>

#include <algorithm>

using testing_support::FrameOnScreen;
using testing_support::TWindowIdChanges;
using testing_support::Viewable;
using testing_support::WaitUntilFramed;

namespace {

const QColor Green(0, 160, 0);

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

} // namespace

class EngineFrameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(WaitUntilFramed(Form->Handle()));
        Dir.Touch("one/a.htm", ColourPage(Green));
        Dir.Touch("one/b.htm", ColourPage(Green));
    }
    // The browser window that a click on pane n's frame opens, once it shows its page.
    vcl::TBrowserWindow* OpenFromPane(int n) {
        const std::vector<QWebEngineView*> before = BrowserWindows();
        // The pointer where the user clicks: a window manager may place new windows by it.
        QWidget* frame = Form->PaneFrame(n)->Handle();
        QCursor::setPos(frame->mapToGlobal(QPoint(4, 4)));
        QTest::qWait(50);
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(4, 4));
        QWebEngineView* view = nullptr;
        for (QWebEngineView* v : BrowserWindows())
            if (std::find(before.begin(), before.end(), v) == before.end())
                view = v;
        if (!view)
            return nullptr;
        auto* window = static_cast<vcl::TBrowserWindow*>(view->window());
        if (!WaitUntilFramed(window) || !WaitUntil([&] { return CentreColour(view) == Green; }))
            return nullptr;
        return window;
    }
};

TEST_F(EngineFrameTest, TheMainWindowKeepsItsWindowThroughTheFirstPage) {
    TWindowIdChanges changes;
    const WId id = Form->Handle()->winId();
    Enter(Dir.Path() + "/one");
    ASSERT_TRUE(PaneShows(1, Green));
    ASSERT_TRUE(PaneShows(2, Green));
    // Time for a window made anew to be mapped.
    QTest::qWait(300);
    EXPECT_EQ(changes.Of(Form->Handle()), 0);
    EXPECT_EQ(Form->Handle()->winId(), id);
    EXPECT_TRUE(Viewable(id));
}

// Under a desktop's panel, the 1024 x 768 window of a browser does not fit on the screen: it
// is made smaller, not left to run off the bottom.
TEST_F(EngineFrameTest, ABrowserWindowIsMadeOnceInsideTheAvailableArea) {
    Enter(Dir.Path() + "/one");
    ASSERT_TRUE(PaneShows(1, Green));
    testing_support::TBottomPanel panel(300);
    QScreen* screen = Form->Handle()->screen();
    ASSERT_TRUE(WaitUntil([&] { return screen->availableGeometry().height() == 700; }, 5000))
        << text(screen->availableGeometry());
    TWindowIdChanges changes;
    vcl::TBrowserWindow* first = OpenFromPane(1);
    ASSERT_NE(first, nullptr);
    vcl::TBrowserWindow* second = OpenFromPane(2);
    ASSERT_NE(second, nullptr);
    QTest::qWait(300);
    const QRect available = screen->availableGeometry();
    for (vcl::TBrowserWindow* window : {first, second}) {
        SCOPED_TRACE(window == first ? "first" : "second");
        // Made when it was shown, and never again.
        EXPECT_EQ(changes.Of(window), 1);
        EXPECT_TRUE(Viewable(window->winId()));
        const QRect frame = FrameOnScreen(window);
        EXPECT_TRUE(available.contains(frame)) << text(frame) << " in " << text(available);
        EXPECT_EQ(window->width(), 1024);
        EXPECT_LT(window->height(), 768);
    }
    // One after the other, they do not hide each other's title bar.
    EXPECT_NE(FrameOnScreen(first).topLeft(), FrameOnScreen(second).topLeft());
}
