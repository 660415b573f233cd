// A page's console messages are dropped in the page: nothing of a flood reaches the program,
// through the page's own console or through the console of any window it can reach.
// What the page's script cannot reach (a worker's console) is bounded by the engine: a page
// that floods its console loses its renderer, and only that page.
#include "tests/engine/engine_fixture.h"

#include "vcl/browser/browser_profile.h"
#include "vcl/browser/console_bound.h"
#include "vcl/browser/qtwebengine.h"
#include "vcl/browser/renderer_policy.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <signal.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

// Counts the console messages of a page and of every window it opens.
class CountingPage : public QWebEnginePage {
public:
    CountingPage(QWebEngineProfile* profile, QObject* parent = nullptr,
                 std::shared_ptr<int> messages = std::make_shared<int>(0))
        : QWebEnginePage(profile, parent), messages_(std::move(messages)) {}
    int Messages() const { return *messages_; }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {
        ++*messages_;
    }
    QWebEnginePage* createWindow(WebWindowType) override {
        return new CountingPage(profile(), this, messages_);
    }

private:
    std::shared_ptr<int> messages_;
};

} // namespace

TEST_F(EngineTest, ConsoleMessagesNeverLeaveThePage) {
    const std::string page = Dir.Touch(
        "console/flood.htm",
        "<html><body><iframe src=\"inner.htm\"></iframe><script>"
        "for (let i = 0; i < 2000; ++i) { console.log(i); console.error(i); console.warn(i); }"
        "try { delete console.log; console.log('again'); } catch (e) {}"
        "onload = () => document.title = 'done';"
        "</script></body></html>");
    Dir.Touch("console/inner.htm",
              "<script>for (let i = 0; i < 100; ++i) console.log(i);</script>");
    CountingPage counting(vcl::BrowserProfile());
    counting.load(QUrl::fromLocalFile(QString::fromStdString(page)));
    ASSERT_TRUE(WaitUntil([&] { return counting.title() == "done"; }));
    EXPECT_EQ(counting.Messages(), 0);
}

// Windows that load no document of their own get no script of the engine's: each route sets
// `K` to the console of such a window, and the page logs through it.
TEST_F(EngineTest, ConsoleMessagesOfWindowsThePageMakesNeverLeaveIt) {
    const std::vector<std::string> routes = {
        "K = made().contentWindow.console;",
        "const n = frames.length; made(); K = frames[n].console;",
        "const f = made(); f.contentDocument.open(); f.contentDocument.write('<p>x');"
        " f.contentDocument.close(); K = f.contentWindow.console;",
        "const d = made().contentDocument; d.body.appendChild(d.createElement('iframe'));"
        " K = d.defaultView.frames[0].console;",
        "const h = document.body.appendChild(document.createElement('div'));"
        " K = h.attachShadow({mode: 'closed'}).appendChild(document.createElement('iframe'))"
        ".contentWindow.console;",
        "const d = document.body.appendChild(document.createElement('div'));"
        " d.innerHTML = '<iframe name=\"inner\"></iframe>'; K = window.inner.console;",
        "const w = window.open(''); K = w.console;",
        "const w = window.open(''); w.document.write('<iframe></iframe>');"
        " K = w.frames[0].console;",
    };
    std::string tries;
    for (const std::string& route : routes)
        tries += "() => { let K; " + route + " return K; },";
    const std::string page =
        Dir.Touch("console/made.htm",
                  "<html><body><script>"
                  "const made = () => document.body.appendChild(document.createElement('iframe'));"
                  "const routes = [" +
                      tries +
                      "]; const failed = [];"
                      "onload = () => { routes.forEach((route, i) => { try { const K = route();"
                      "  for (let j = 0; j < 500; ++j) { K.log(j); K.error(j); K.table([j]); }"
                      "  } catch (e) { failed.push(i + ': ' + e); } });"
                      "  document.title = 'done:' + failed.join(', '); };"
                      "</script></body></html>");
    CountingPage counting(vcl::BrowserProfile());
    counting.settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    counting.load(QUrl::fromLocalFile(QString::fromStdString(page)));
    ASSERT_TRUE(WaitUntil([&] { return counting.title().startsWith("done"); }));
    EXPECT_EQ(counting.title().toStdString(), "done:");
    EXPECT_EQ(counting.Messages(), 0);
}

namespace {

const QColor Green(0, 160, 0), Red(255, 0, 0), Blue(0, 0, 255), White(255, 255, 255);

// A page of one colour that starts a worker running `script` (a worker.js beside it).
std::string WorkerPage(const QColor& colour) {
    return "<html><body style=\"margin:0;background:" + colour.name().toStdString() +
           "\"><script>new Worker('worker.js');</script></body></html>";
}

bool Ended(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) != 0;
}

} // namespace

TEST_F(EngineTest, APaneWhoseWorkerFloodsTheConsoleLosesItsPageAndOnlyThatPane) {
    // Only the console's bound may end the flood here, not the growing renderer's budget.
    kelmora::ScopedOverride<vcl::TRendererLimits> noBudget(
        vcl::RendererLimits, std::make_unique<vcl::TRendererLimits>(vcl::TRendererLimits{
                                 .BudgetBytes = std::numeric_limits<std::int64_t>::max()}));
    Dir.Touch("flood/worker.js", "for (let i = 0;; ++i) console.log(i);");
    const std::string flood = Dir.Touch("flood/page.htm", WorkerPage(Green));
    // Below the bound: all at once, then silence.
    Dir.Touch("chatty/worker.js", "for (let i = 0; i < " +
                                      std::to_string(vcl::RendererLimits->ConsoleLimit / 2) +
                                      "; ++i) console.log(i);");
    const std::string chatty = Dir.Touch("chatty/page.htm", WorkerPage(Red));
    Form->ShowInPane(vcl::WideString(chatty), 2, 0);
    ASSERT_TRUE(PaneShows(2, Red));
    QPointer<QWebEnginePage> chattyPage = PaneView(2)->page();
    const qint64 chattyRenderer = chattyPage->renderProcessPid();

    Form->ShowInPane(vcl::WideString(flood), 1, 0);
    QPointer<QWebEnginePage> floodPage = PaneView(1)->page();
    ASSERT_TRUE(WaitUntil([&] { return floodPage->renderProcessPid() > 0; }));
    const qint64 floodRenderer = floodPage->renderProcessPid();
    EXPECT_TRUE(WaitUntil([&] { return floodPage.isNull(); })) << "the page was kept";
    EXPECT_TRUE(WaitUntil([&] { return Ended(floodRenderer); })) << "renderer " << floodRenderer;
    EXPECT_TRUE(PaneShows(1, White));

    EXPECT_EQ(PaneView(2)->page(), chattyPage.data());
    EXPECT_FALSE(Ended(chattyRenderer));
    EXPECT_TRUE(PaneShows(2, Red));

    Form->ShowInPane(vcl::WideString(Dir.Touch("blue.htm", ColourPage(Blue))), 1, 0);
    EXPECT_TRUE(PaneShows(1, Blue));
    EXPECT_TRUE(Dialogs->empty());
    QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(*Halts, std::vector<int>{0});
}

// A browser window keeps its address and history: it loses only the flooding page's renderer,
// as if that had crashed.
TEST_F(EngineTest, ABrowserWindowWhosePageFloodsTheConsoleLosesOnlyItsRenderer) {
    Dir.Touch("flood/worker.js", "for (let i = 0;; ++i) console.log(i);");
    const std::string flood = Dir.Touch("flood/page.htm", WorkerPage(Green));
    Form->ShowInPane(vcl::WideString(Dir.Touch("red.htm", ColourPage(Red))), 1, 0);
    ASSERT_TRUE(PaneShows(1, Red));

    Form->ShowInPane(vcl::WideString(flood), 10, vcl::navOpenInNewWindow);
    ASSERT_EQ(BrowserWindows().size(), 1u);
    QWebEngineView* window = BrowserWindows()[0];
    QSignalSpy ended(window->page(), &QWebEnginePage::renderProcessTerminated);
    EXPECT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(BrowserWindows().size(), 1u);
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_EQ(window->url(), QUrl::fromLocalFile(QString::fromStdString(flood)));
    EXPECT_TRUE(PaneShows(1, Red));
    EXPECT_TRUE(Dialogs->empty());
}
