// The panes' thumbnails with the real engine: each pane shows its page zoomed out so that a
// desktop layout fits, pane 1 by the box it is seen through, and the zoom keys of the window and
// Ctrl+wheel over a pane zoom all nine together.
#include "tests/engine/engine_fixture.h"

#include "vcl/browser/page_zoom.h"
#include "vcl/sysutils.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QWebEngineView>
#include <QWheelEvent>

namespace {

const QColor Red(255, 0, 0), Blue(0, 0, 255);

// A page of a fixed layout `width` CSS pixels wide: its left half red, its right half blue.
std::string Halves(int width) {
    const std::string half = std::to_string(width / 2);
    return "<!DOCTYPE html><html><body style=\"margin:0;overflow:hidden\"><div style=\"width:" +
           std::to_string(width) + "px;height:3000px;display:flex\"><div style=\"width:" + half +
           "px;background:#f00\"></div><div style=\"width:" + half +
           "px;background:#00f\"></div></div></body></html>";
}

} // namespace

class ZoomTest : public EngineTest {
protected:
    // The colour of pane n's rendering at a fraction of its width, halfway down.
    QColor ColourAt(int n, double x) {
        const QImage image = PaneView(n)->grab().toImage();
        if (image.isNull())
            return {};
        return image.pixelColor(static_cast<int>(image.width() * x), image.height() / 2);
    }
    bool ShowsBothHalves(int n) {
        return WaitUntil([&] { return ColourAt(n, 0.2) == Red && ColourAt(n, 0.8) == Blue; });
    }
    std::vector<double> Factors() {
        std::vector<double> f;
        for (int n = 1; n <= 9; ++n)
            f.push_back(PaneView(n)->zoomFactor());
        return f;
    }
    static int InnerWidth(QWebEngineView* view) {
        int width = -1;
        view->page()->runJavaScript("innerWidth", [&](const QVariant& v) { width = v.toInt(); });
        WaitUntil([&] { return width >= 0; }, 5000);
        return width;
    }
};

TEST_F(ZoomTest, APaneShowsBothHalvesOfAPageThatIsWiderThanThePane) {
    // A design-size pane at Qt's lowest zoom shows four times its width in CSS pixels.
    const int paneWidth = PaneView(2)->width();
    ASSERT_LT(paneWidth, 300);
    Dir.Touch("wide/a.htm", Halves(4 * paneWidth - 8));
    Enter(Dir.Path() + "/wide");
    ASSERT_EQ(Form->EntryCount, 1);
    Form->ShowInPane(vcl::WideString(Dir.Path() + "/wide/a.htm"), 2, 0);
    EXPECT_TRUE(ShowsBothHalves(2));
    EXPECT_DOUBLE_EQ(PaneView(2)->zoomFactor(), vcl::TPageZoom::MinFactor);
    EXPECT_EQ(InnerWidth(PaneView(2)), 4 * paneWidth);
    EXPECT_DOUBLE_EQ(Form->WebBrowser10->ZoomFactor(), 1.0) << "the opener is no thumbnail";
}

// A widened window makes pane 1's browser reach far past its box, which shows only the
// browser's top left corner: the page is zoomed by the box, as in the other panes, and not by
// the browser's new width.
TEST_F(ZoomTest, PaneOneInAWidenedWindowIsZoomedByTheBoxItIsSeenThrough) {
    QWidget* box = Form->GroupBox1->Handle();
    const int seen = box->width() - Form->WebBrowser1->Left();
    Dir.Touch("wide/a.htm", Halves(4 * seen - 8));
    Enter(Dir.Path() + "/wide");
    for (int width : {1100, 1700, 900}) {
        SCOPED_TRACE(width);
        Form->SetBounds(Form->Left(), Form->Top(), width, Form->Height());
        ASSERT_GT(PaneView(1)->width(), 2 * seen);
        EXPECT_DOUBLE_EQ(PaneView(1)->zoomFactor(), PaneView(2)->zoomFactor());
        EXPECT_DOUBLE_EQ(PaneView(1)->zoomFactor(), vcl::TPageZoom::MinFactor);
        // Both halves of the page show inside the box.
        EXPECT_TRUE(WaitUntil([&] {
            const QImage image = PaneView(1)->grab(QRect(0, 0, seen, 40)).toImage();
            return !image.isNull() && image.pixelColor(seen / 5, 20) == Red &&
                   image.pixelColor(seen * 4 / 5, 20) == Blue;
        }));
    }
    // The zoom keys act on pane 1 as on the others.
    QWidget* list = Form->ListBox1->Handle();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(PaneView(1)->zoomFactor(), PaneView(2)->zoomFactor());
    EXPECT_GT(PaneView(1)->zoomFactor(), vcl::TPageZoom::MinFactor);
}

TEST_F(ZoomTest, WindowKeysAndCtrlWheelZoomAllPanesTogether) {
    Dir.Touch("desk/a.htm", Halves(1280));
    Enter(Dir.Path() + "/desk");
    const std::vector<double> fitted = Factors();
    auto scaled = [&](double by) {
        std::vector<double> f;
        for (double x : fitted)
            f.push_back(std::round(x * by * 1000.0) / 1000.0);
        return f;
    };
    QWidget* list = Form->ListBox1->Handle();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Factors(), scaled(1.1));
    QTest::keyClick(list, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(Factors(), scaled(1.25));
    QTest::keyClick(list, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Factors(), scaled(1.1));
    QTest::keyClick(list, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Factors(), fitted);
    // At the engine's lowest zoom a step smaller changes nothing, and the next larger acts.
    QTest::keyClick(list, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Factors(), fitted);
    QTest::keyClick(list, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Factors(), scaled(1.1));
    QTest::keyClick(list, Qt::Key_0, Qt::ControlModifier);

    // Ctrl+wheel over pane 5 zooms every pane.
    QWidget* page = PaneView(5)->focusProxy();
    ASSERT_TRUE(page);
    const QPoint at = page->rect().center();
    QWheelEvent wheel(at, page->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page, &wheel);
    EXPECT_EQ(Factors(), scaled(1.1));

    // Keys typed inside a pane stay with the pane.
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Factors(), scaled(1.1));

    // The zoom stays with the panes when they are sent the next page.
    Form->ShowInPane(vcl::WideString(Dir.Path() + "/desk/a.htm"), 5, 0);
    EXPECT_TRUE(WaitUntil([&] { return PaneView(5)->url().isLocalFile(); }));
    EXPECT_EQ(Factors(), scaled(1.1));
    EXPECT_TRUE(Dialogs->empty());
}
