// A page that keeps allocating script objects ends its own renderer near the script heap's
// cap: it costs only its pane's page, and the pane shows its next page.
#include "tests/engine/engine_fixture.h"

#include "vcl/browser/qtwebengine.h"
#include "vcl/browser/renderer_policy.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <signal.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

const QColor Green(0, 160, 0), Red(255, 0, 0), Blue(0, 0, 255);

// Keeps arrays of 100,000 small objects (at least 3 MB each) until it holds about twice the
// cap, then stops and says so in its title: a page the cap did not stop never takes more.
std::string GrowingPage() {
    const int arrays = 2 * vcl::ScriptHeapMegabytes / 3;
    return "<html><body style=\"margin:0;background:#00a000\"><script>"
           "const keep = [];"
           "const step = () => {"
           " for (let k = 0; k < 10; ++k) {"
           "  const a = new Array(100000);"
           "  for (let i = 0; i < a.length; ++i) a[i] = {i, s: 'x' + i};"
           "  keep.push(a); }"
           " if (keep.length < " +
           std::to_string(arrays) +
           ") setTimeout(step, 0); else document.title = 'outgrew the cap'; };"
           "setTimeout(step, 100);"
           "</script></body></html>";
}

} // namespace

TEST_F(EngineTest, APageGrowingItsScriptHeapPastTheCapCostsOnlyItsPane) {
    // Only the heap's cap may end the page here, not the renderer's memory budget.
    kelmora::ScopedOverride<vcl::TRendererLimits> noBudget(
        vcl::RendererLimits, std::make_unique<vcl::TRendererLimits>(vcl::TRendererLimits{
                                 .BudgetBytes = std::numeric_limits<std::int64_t>::max()}));
    Form->ShowInPane(vcl::WideString(Dir.Touch("red.htm", ColourPage(Red))), 2, 0);
    ASSERT_TRUE(PaneShows(2, Red));
    const qint64 other = PaneView(2)->page()->renderProcessPid();

    Form->ShowInPane(vcl::WideString(Dir.Touch("grow.htm", GrowingPage())), 1, 0);
    QPointer<QWebEnginePage> page = PaneView(1)->page();
    QSignalSpy ended(page.data(), &QWebEnginePage::renderProcessTerminated);
    ASSERT_TRUE(
        WaitUntil([&] { return ended.count() == 1 || page->title() == "outgrew the cap"; }, 60000));
    ASSERT_EQ(ended.count(), 1) << "the page outgrew the cap";

    EXPECT_EQ(::kill(static_cast<pid_t>(other), 0), 0);
    EXPECT_TRUE(PaneShows(2, Red));
    Form->ShowInPane(vcl::WideString(Dir.Touch("blue.htm", ColourPage(Blue))), 1, 0);
    EXPECT_TRUE(PaneShows(1, Blue));
    EXPECT_TRUE(Dialogs->empty());
    QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(*Halts, std::vector<int>{0});
}
