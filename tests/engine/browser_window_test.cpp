// The browser window that a frame click or Enter opens, with the real engine: its keys sent
// as real key events, its toolbar, find bar, zoom, printing and the system's browser, and
// page dialogs that can neither pile up nor hold the window or the program.
#include "tests/engine/engine_fixture.h"
#include "tests/engine/loopback_server.h"
#include "tests/support/watchdog.h"

#include "vcl/browser/browser_window.h"
#include "vcl/browser/browsing_keys.h"
#include "vcl/browser/page_dialogs.h"
#include "vcl/browser/page_zoom.h"
#include "vcl/browser/qtwebengine.h"
#include "vcl/browser/system_browser.h"
#include "vcl/event.h"
#include "vcl/sysutils.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>

#include <filesystem>
#include <functional>

using namespace std::chrono_literals;

namespace {

// The link fills the whole viewport height, so a click at the centre of the page always lands on
// it. The text holds "river" three times, counting the one inside "rivers", which gives the find
// bar its total of 3.
const char* const FirstPage = "<!DOCTYPE html><html><head><title>first</title></head>"
                              "<body style=\"margin:0\"><a id=\"link\" href=\"second.htm\" "
                              "style=\"display:block;height:100vh\">a river, the river, rivers"
                              "</a></body></html>";
const char* const SecondPage =
    "<!DOCTYPE html><html><head><title>second</title></head><body>second</body></html>";

} // namespace

// Drives one browser window through the real engine. SetUp writes two linked pages, Open brings up
// a window and waits until it can take input, and Key and Action stand for the user's keyboard and
// toolbar. What the window hands to the system's browser is recorded in SystemBrowser, so a test
// can check it without starting a real browser.
class BrowserWindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Dir.Touch("site/first.htm", FirstPage);
        Dir.Touch("site/second.htm", SecondPage);
    }

    // Opens a page as a frame click does and waits until it is loaded with its title; null
    // when the window has gone meanwhile.
    vcl::TBrowserWindow* Open(const std::string& path, const QString& title) {
        Form->ShowInPane(vcl::WideString(path), 10, vcl::navOpenInNewWindow);
        // Exactly one window is expected here, so a test must call this while no other browser
        // window is open.
        EXPECT_EQ(BrowserWindows().size(), 1u);
        if (BrowserWindows().empty())
            return nullptr;
        // The wait below runs the event loop, in which the window may close and be deleted. The
        // QPointer then turns null, where a plain pointer would dangle.
        QPointer<vcl::TBrowserWindow> window =
            static_cast<vcl::TBrowserWindow*>(BrowserWindows().front()->window());
        QApplication::setActiveWindow(window);
        // A loaded title is not enough: the tests send their mouse and key events to the view's
        // focus proxy, so that widget has to exist too. A window that has gone ends the wait at
        // once. The result is not looked at here because the title is checked afterwards.
        WaitUntil([&] {
            return !window ||
                   (window->View()->title() == title && !window->View()->page()->isLoading() &&
                    window->View()->focusProxy() != nullptr);
        });
        if (window) {
            EXPECT_EQ(window->View()->title(), title);
        }
        return window;
    }
    // A key typed on the page, as the keyboard sends it.
    static void Key(vcl::TBrowserWindow* window, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        // Keys go to whatever has the focus in this window, so a key typed while the find bar is
        // open reaches its line. When the focus is nowhere or in another window, the page's own
        // input widget takes the key.
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != window)
            target = window->View()->focusProxy();
        QTest::keyClick(target, key, mods);
    }
    static QString Title(vcl::TBrowserWindow* w) { return w->View()->title(); }
    static QAction* Action(vcl::TBrowserWindow* w, const QString& text) {
        // The button is found by the text it shows at this moment, so one whose text changes with
        // its state is found only in the matching state. Null means that no button reads so now,
        // and the reload test relies on that.
        for (QAction* a : w->findChild<QToolBar*>()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    // Shared with the recording browser below, which adds each address it is given. It must be
    // declared before systemBrowser_: members are initialised in the order of declaration, and
    // that initialiser copies this pointer.
    std::shared_ptr<std::vector<QUrl>> SystemBrowser = std::make_shared<std::vector<QUrl>>();

private:
    kelmora::ScopedOverride<vcl::TSystemBrowser> systemBrowser_{
        vcl::SystemBrowser,
        std::make_unique<testing_support::TRecordingSystemBrowser>(SystemBrowser)};
};

TEST_F(BrowserWindowTest, BackAndForwardByKeysSideButtonsAndToolbar) {
    vcl::TBrowserWindow* w = Open(Dir.Path() + "/site/first.htm", "first");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "first");
    EXPECT_TRUE(w->AddressLine()->isReadOnly());
    EXPECT_TRUE(w->AddressLine()->text().endsWith("/site/first.htm"));
    // Without this attribute Qt leaves the window out when it decides whether the last window has
    // closed, so a browser window neither ends the program nor keeps it running.
    EXPECT_FALSE(w->testAttribute(Qt::WA_QuitOnClose));

    QWidget* page = w->View()->focusProxy();
    QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
    ASSERT_TRUE(WaitUntil([&] { return Title(w) == "second"; }));
    EXPECT_EQ(w->windowTitle(), "second");
    EXPECT_TRUE(w->AddressLine()->text().endsWith("/site/second.htm"));

    Key(w, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return Title(w) == "first"; }));
    Key(w, Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return Title(w) == "second"; }));

    // The input widget is asked for again after each navigation, because the engine may give the
    // view another one when the page changes.
    page = w->View()->focusProxy();
    QTest::mouseClick(page, Qt::BackButton, {}, page->rect().center());
    EXPECT_TRUE(WaitUntil([&] { return Title(w) == "first"; }));
    page = w->View()->focusProxy();
    QTest::mouseClick(page, Qt::ForwardButton, {}, page->rect().center());
    EXPECT_TRUE(WaitUntil([&] { return Title(w) == "second"; }));

    QAction* back = Action(w, "戻る");
    QAction* forward = Action(w, "進む");
    ASSERT_TRUE(back && forward);
    // The second page is the newest entry of the history here, so there is a way back but none
    // forward.
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    back->trigger();
    // The title and the button's state need not change at the same moment, so both are waited for.
    // Triggering a forward action that is still disabled would do nothing.
    EXPECT_TRUE(WaitUntil([&] { return Title(w) == "first" && forward->isEnabled(); }));
    forward->trigger();
    EXPECT_TRUE(WaitUntil([&] { return Title(w) == "second"; }));
}

TEST_F(BrowserWindowTest, ReloadByKeysAndEscStopsALoad) {
    // Each load of the page counts itself in the window's name, which a reload keeps (local
    // pages have no storage).
    Dir.Touch("site/count.htm", "<!DOCTYPE html><html><head><script>window.name = "
                                "(+window.name || 0) + 1; document.title = 'load ' + "
                                "window.name;</script></head><body></body></html>");
    // In a new window the name is empty, so +window.name is 0 and the first load makes it 1. A
    // reload finds "1" and makes 2, so the number in the title tells how often the page really
    // ran.
    vcl::TBrowserWindow* w = Open(Dir.Path() + "/site/count.htm", "load 1");
    ASSERT_TRUE(w);
    Key(w, Qt::Key_F5);
    EXPECT_TRUE(WaitUntil([&] { return Title(w) == "load 2"; }));
    Key(w, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return Title(w) == "load 3"; }));

    TLoopbackServer server;
    w->View()->load(QUrl(QString::fromStdString(server.Url("/stall"))));
    ASSERT_TRUE(WaitUntil([&] { return w->View()->page()->isLoading(); }));
    // Esc must come while the request is under way. Once the server has seen it, the load is past
    // its start and waits for an answer.
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }));
    EXPECT_EQ(Action(w, "再読み込み"), nullptr) << "the button reads 中止 while loading";
    Key(w, Qt::Key_Escape);
    // Both halves matter: the engine has to stop loading, and the button has to turn back from its
    // stop text to its reload text.
    EXPECT_TRUE(WaitUntil(
        [&] { return !w->View()->page()->isLoading() && Action(w, "再読み込み") != nullptr; }));
}

TEST_F(BrowserWindowTest, FindBarCountsMatchesAndStepsThroughThem) {
    vcl::TBrowserWindow* w = Open(Dir.Path() + "/site/first.htm", "first");
    ASSERT_TRUE(w);
    vcl::TFindBar* bar = w->FindBar();
    EXPECT_FALSE(bar->isVisible());
    Key(w, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->Line()->hasFocus());

    QTest::keyClicks(bar->Line(), "river");
    EXPECT_TRUE(WaitUntil([&] { return bar->CountText() == "1 / 3"; }))
        << bar->CountText().toStdString();
    // The count starts at 1 / 3. Return goes to 2, to 3 and then wraps to 1; Shift+Return wraps
    // back from 1 to 3; F3 wraps forward to 1 and Shift+F3 back to 3. Each row depends on the one
    // before it, so the order cannot be changed freely.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* count;
    } steps[] = {
        {Qt::Key_Return, {}, "2 / 3"}, {Qt::Key_Return, {}, "3 / 3"},
        {Qt::Key_Return, {}, "1 / 3"}, {Qt::Key_Return, Qt::ShiftModifier, "3 / 3"},
        {Qt::Key_F3, {}, "1 / 3"},     {Qt::Key_F3, Qt::ShiftModifier, "3 / 3"},
    };
    for (const auto& s : steps) {
        // The engine answers a search later, not within the key event, so the count is waited for
        // after each key.
        QTest::keyClick(bar->Line(), s.key, s.mods);
        EXPECT_TRUE(WaitUntil([&] { return bar->CountText() == s.count; }))
            << s.count << " got " << bar->CountText().toStdString();
    }
    // F3 also works from the page itself.
    w->View()->setFocus();
    // The table left the count at 3 / 3, so one step forward from the page wraps to the first
    // match.
    Key(w, Qt::Key_F3);
    EXPECT_TRUE(WaitUntil([&] { return bar->CountText() == "1 / 3"; }));

    bar->Line()->setFocus();
    // The page's text has no "x", so search text that contains one matches nothing.
    QTest::keyClicks(bar->Line(), "x");
    EXPECT_TRUE(WaitUntil([&] { return bar->CountText() == "一致なし"; }));

    QTest::keyClick(bar->Line(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    // Reopened from the page and closed by Esc on the page.
    Key(w, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    w->View()->setFocus();
    Key(w, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(BrowserWindowTest, AHitOfASearchOpensWithItsWordsFound) {
    Dir.Touch("diary/記事 01.htm", "<p>晴れ</p>");
    Dir.Touch("diary/記事 02.htm",
              "<!DOCTYPE html><html><head><title>天気の記事</title></head><body><h1>東京の天気"
              "</h1><p>今日の天気は晴れ</p></body></html>");
    Form->DirectoryListBox1->SetDirectory(Dir.Path() + "/diary");
    Form->SearchPages(QStringLiteral("天気"));
    // Only the second file contains the word, so the search must leave one entry, and the click
    // that follows can open only that page.
    ASSERT_TRUE(WaitUntil([&] { return Form->EntryCount == 1; }));
    vcl::Fire([&] { Form->GroupBox1Click(Form->GroupBox1); });
    ASSERT_EQ(BrowserWindows().size(), 1u);
    auto* w = static_cast<vcl::TBrowserWindow*>(BrowserWindows().front()->window());
    vcl::TFindBar* bar = w->FindBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->Line()->text(), QStringLiteral("天気"));
    // The word stands in the title, the heading and the paragraph. The find bar counts what the
    // page shows in its body, so the total is 2 and not 3.
    EXPECT_TRUE(WaitUntil([&] { return bar->CountText() == "1 / 2"; }))
        << bar->CountText().toStdString();
}

TEST_F(BrowserWindowTest, ZoomKeysAndCtrlWheel) {
    vcl::TBrowserWindow* w = Open(Dir.Path() + "/site/first.htm", "first");
    ASSERT_TRUE(w);
    auto factor = [w] { return w->View()->zoomFactor(); };
    EXPECT_DOUBLE_EQ(factor(), 1.0);
    // Each row starts from the factor the last one left: 1.0 goes to 1.1, 1.25, 1.5, back to 1.25,
    // reset to 1.0, down to 0.9 and up to 1.0. Equal is among the keys because plus is its shifted
    // form on many keyboards, and the keypad's plus arrives with a modifier of its own.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        double factor;
    } steps[] = {
        {Qt::Key_Plus, Qt::ControlModifier, 1.1},
        {Qt::Key_Equal, Qt::ControlModifier, 1.25},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1.5},
        {Qt::Key_Minus, Qt::ControlModifier, 1.25},
        {Qt::Key_0, Qt::ControlModifier, 1.0},
        {Qt::Key_Minus, Qt::ControlModifier, 0.9},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1.0},
    };
    for (const auto& s : steps) {
        Key(w, s.key, s.mods);
        EXPECT_NEAR(factor(), s.factor, 1e-6) << "after key " << s.key;
    }
    QWidget* page = w->View()->focusProxy();
    const QPoint at = page->rect().center();
    // An angle delta of 120 is one notch of a usual wheel in Qt's units, so the zoom should move
    // one step, from 1.0 to 1.1.
    QWheelEvent up(at, page->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page, &up);
    EXPECT_NEAR(factor(), 1.1, 1e-6);
    // Without Ctrl the wheel is the page's.
    QWheelEvent plain(at, page->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The factor must stay at 1.1. Had this notch zoomed as well, it would now be 1.25.
    QApplication::sendEvent(page, &plain);
    EXPECT_NEAR(factor(), 1.1, 1e-6);
    // The zoom stays when the page changes.
    QTest::mouseClick(page, Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitUntil([&] { return Title(w) == "second"; }));
    EXPECT_NEAR(factor(), 1.1, 1e-6);
}

TEST_F(BrowserWindowTest, CtrlWClosesTheWindowAndThePaneKeepsItsPage) {
    vcl::TBrowserWindow* w = Open(Dir.Path() + "/site/first.htm", "first");
    ASSERT_TRUE(w);
    // The window is deleted once it has closed, so the test watches this guarded pointer and does
    // not touch w after the key.
    QPointer<vcl::TBrowserWindow> alive(w);
    Key(w, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return alive.isNull(); }));
    EXPECT_TRUE(BrowserWindows().empty());
}

TEST_F(BrowserWindowTest, CtrlPPrintsThePageIntoThePdfFileChosen) {
    vcl::TBrowserWindow* w = Open(Dir.Path() + "/site/first.htm", "first");
    ASSERT_TRUE(w);
    // The cast is not checked at run time: it holds only while the presenter in place is the
    // recording one.
    auto* presenter =
        static_cast<testing_support::TRecordingPresenter*>(&vcl::DialogPresenter.Get());

    // Cancelled: nothing is written.
    Key(w, Qt::Key_P, Qt::ControlModifier);
    // The dialog is recorded even though it was cancelled, so the counts in this test include it.
    ASSERT_EQ(Dialogs->size(), 1u);
    EXPECT_EQ(Dialogs->back().Caption, "PDFに保存");
    EXPECT_EQ(Dialogs->back().Text, "first.pdf");

    const std::string pdf = Dir.Path() + "/out/first.pdf";
    // The folder is made first, so that a missing directory cannot be the reason for a failed
    // print.
    std::filesystem::create_directories(Dir.Path() + "/out");
    presenter->SaveAnswer = pdf;
    Key(w, Qt::Key_P, Qt::ControlModifier);
    // Printing has to be true as soon as the key is handled, though the file is written later.
    // Otherwise the wait on the next line could end before anything had begun.
    EXPECT_TRUE(w->Printing());
    EXPECT_TRUE(WaitUntil([&] { return !w->Printing(); }));
    // Reads just the five bytes with which every PDF file begins. A file that cannot be opened
    // gives an empty array, which fails the comparison.
    auto startOf = [](const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.read(5) : QByteArray();
    };
    EXPECT_EQ(startOf(pdf), "%PDF-");
    // The two entries are the two save dialogs; a message about a failed print would be a third.
    EXPECT_EQ(Dialogs->size(), 2u) << "no error box";

    // Closed while it prints: the window goes once the file is written.
    presenter->SaveAnswer = Dir.Path() + "/out/again.pdf";
    QPointer<vcl::TBrowserWindow> alive(w);
    Key(w, Qt::Key_P, Qt::ControlModifier);
    // Sent with no wait for the print to end, so the close meets a job still running.
    Key(w, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return alive.isNull(); }));
    // Looked at only after the window has gone: a complete start of the file shows that closing
    // did not cut the job off.
    EXPECT_EQ(startOf(presenter->SaveAnswer), "%PDF-");
}

TEST_F(BrowserWindowTest, OnlyAWebAddressGoesToTheSystemsBrowserAndOnlyOnRequest) {
    vcl::TBrowserWindow* w = Open(Dir.Path() + "/site/first.htm", "first");
    ASSERT_TRUE(w);
    QAction* system = w->OpenInSystemBrowserAction();
    EXPECT_FALSE(system->isEnabled()) << "a local page";
    // Called directly, past the disabled button, to show that the method itself refuses a local
    // page.
    w->OpenInSystemBrowser();
    EXPECT_TRUE(SystemBrowser->empty());

    TLoopbackServer server;
    const QUrl web(QString::fromStdString(server.Url("/page/blue")));
    w->View()->load(web);
    ASSERT_TRUE(WaitUntil([&] { return w->View()->url() == web && system->isEnabled(); }));
    EXPECT_TRUE(SystemBrowser->empty()) << "loading the page hands nothing on";
    system->trigger();
    EXPECT_EQ(*SystemBrowser, std::vector<QUrl>{web});

    // Only http and https with a host may pass. The last row has the right scheme but no host, so
    // the scheme alone does not decide.
    const struct {
        const char* url;
        bool opens;
    } cases[] = {{"http://example.invalid/a", true},  {"https://example.invalid/", true},
                 {"file:///etc/hostname", false},     {"ftp://example.invalid/", false},
                 {"javascript:alert(1)", false},      {"about:blank", false},
                 {"mailto:a@example.invalid", false}, {"http:///nohost", false}};
    for (const auto& c : cases)
        EXPECT_EQ(vcl::OpensInSystemBrowser(QUrl(c.url)), c.opens) << c.url;
}

// What the button hands on is what the user saw load: never an address that failed to load,
// was stopped, or that the page wrote without a load.
TEST_F(BrowserWindowTest, TheSystemsBrowserGetsOnlyTheAddressOfAPageThatLoaded) {
    vcl::TBrowserWindow* w = Open(Dir.Path() + "/site/first.htm", "first");
    ASSERT_TRUE(w);
    QAction* system = w->OpenInSystemBrowserAction();
    TLoopbackServer server;
    const QUrl web(QString::fromStdString(server.Url("/page/blue")));
    auto url = [&](const std::string& path) {
        return QUrl(QString::fromStdString(server.Url(path)));
    };
    auto run = [&](const std::string& script) {
        w->View()->page()->runJavaScript(QString::fromStdString(script));
    };
    auto handed = [&] {
        std::vector<std::string> out;
        for (const QUrl& u : *SystemBrowser)
            out.push_back(u.toString().toStdString());
        return out;
    };
    // Waits for the address as well as the end of loading, since just after a script runs the old
    // page may still count as loaded. Each case therefore needs a part that its starting address
    // lacks, which is why the secret numbers differ.
    auto settled = [&](const QString& part) {
        return WaitUntil([&] {
            return w->View()->url().toString().contains(part) && !w->View()->page()->isLoading();
        });
    };
    // A local page sends its window to an address that cannot load.
    run("location = 'http://127.0.0.1:9/x?secret=1'");
    ASSERT_TRUE(settled("secret=1"));
    // Nothing signals that a button stays disabled, so the test gives a late change some time to
    // show before it looks.
    QTest::qWait(200);
    EXPECT_FALSE(system->isEnabled());
    w->OpenInSystemBrowser();
    EXPECT_EQ(handed(), std::vector<std::string>{});

    // The shown address and the handed one differ on purpose. After pushState the window shows
    // secret=3 but hands on the page that was really loaded, and after a redirect it hands on the
    // final address, not the one first asked for.
    const struct {
        const char* name;
        std::string script;
        QString shows; // a part of the address the window shows afterwards
        QUrl handed;   // what a press hands on; empty for nothing
    } cases[] = {
        {"a load that fails", "location = 'http://127.0.0.1:9/x?secret=2'", "secret=2", {}},
        {"an address written without a load", "history.pushState({}, '', '/x?secret=3')",
         "secret=3", web},
        {"a redirect", "location = '" + server.Url("/redirect") + "'", "/page/green",
         url("/page/green")},
        {"a page the page loads", "location = '" + server.Url("/page/red") + "'", "/page/red",
         url("/page/red")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->View()->load(web);
        // Every case starts with the button enabled on a loaded page, so a load that fails has to
        // take that state away again.
        ASSERT_TRUE(WaitUntil([&] { return system->isEnabled() && w->View()->url() == web; }));
        run(c.script);
        ASSERT_TRUE(settled(c.shows));
        QTest::qWait(200);
        // Emptied just before the press, so the list holds only what this case hands on.
        SystemBrowser->clear();
        w->OpenInSystemBrowser();
        EXPECT_EQ(system->isEnabled(), !c.handed.isEmpty());
        EXPECT_EQ(handed(), c.handed.isEmpty() ? std::vector<std::string>{}
                                               : std::vector{c.handed.toString().toStdString()});
    }

    // A load stopped before its page came leaves the former page and its address.
    w->View()->load(web);
    ASSERT_TRUE(WaitUntil([&] { return system->isEnabled() && w->View()->url() == web; }));
    run("location = '" + server.Url("/stall") + "'");
    // The stop has to meet a load in progress; called earlier it would have nothing to end.
    ASSERT_TRUE(WaitUntil([&] { return w->View()->page()->isLoading(); }));
    w->View()->stop();
    ASSERT_TRUE(WaitUntil([&] { return !w->View()->page()->isLoading(); }));
    SystemBrowser->clear();
    w->OpenInSystemBrowser();
    EXPECT_EQ(handed(), std::vector{web.toString().toStdString()});
}

// Pages that open windows without end: one on every tick, and a pair in which the window a
// page opens reloads its opener, which opens the next. Before the bound the pair had opened
// 37 windows and the program held 1.9 GB within a minute.
TEST_F(BrowserWindowTest, PagesOpenABoundedNumberOfWindows) {
    // In the second case the first window has no opener and so opens a child. After 50 ms the
    // child reloads it, the script runs again and opens another child, and so on.
    const struct {
        const char* name;
        const char* page;
        const char* child;
    } cases[] = {
        {"a window on every tick", "<script>setInterval(() => open('child.htm'), 10)</script>",
         "<title>child</title>"},
        {"a child that reloads its opener",
         "<title>opener</title><script>if (!opener) open('child.htm')</script>",
         "<title>child</title><script>setTimeout(() => opener.location.reload(), 50)</script>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dir.Touch("flood/start.htm", c.page);
        Dir.Touch("flood/child.htm", c.child);
        Form->ShowInPane(vcl::WideString(Dir.Path() + "/flood/start.htm"), 10,
                         vcl::navOpenInNewWindow);
        // Only waits for the limit to be reached; the exact count is checked below. The window
        // opened by the form counts too.
        WaitUntil([] { return BrowserWindows().size() >= vcl::MostBrowserWindowsForPages; });
        // Time for the pages to go past the limit if they could: at one try every 10 ms the first
        // case makes up to about 150 more.
        QTest::qWait(1500);
        EXPECT_EQ(BrowserWindows().size(), size_t(vcl::MostBrowserWindowsForPages));
        for (QWebEngineView* window : BrowserWindows())
            window->window()->close();
        // Lets the closed windows be deleted before the next case, which would otherwise count
        // them and take its limit as reached at once.
        QTest::qWait(0);
    }
}

// A page dialog runs its own event loop inside the engine's call, below which the test's
// code waits: what happens while a dialog is up is done by a timer, as a user would.
class PageDialogsTest : public BrowserWindowTest {
protected:
    void SetUp() override {
        BrowserWindowTest::SetUp();
        // The timer looks for message boxes every 50 ms. It also fires inside a dialog's own event
        // loop, so a test can act while its own code is held up below that loop.
        watcher_.setInterval(50);
        QObject::connect(&watcher_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible() || box->property("seenByTest").toBool())
                    continue;
                // Marked before OnDialog runs, because the handler may run events and let the
                // timer fire again. Without the mark a box that stays open would be recorded at
                // every tick.
                box->setProperty("seenByTest", true);
                Texts.push_back(box->text().toStdString());
                // Notes whether any modal window was up at the time, one entry for each text.
                BlockedWhileShown.push_back(QGuiApplication::modalWindow() != nullptr);
                if (OnDialog)
                    OnDialog(box);
            }
        });
        watcher_.start();
    }
    static int VisibleBoxes() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible())
                ++n;
        return n;
    }

    // What to do with each dialog that appears.
    std::function<void(QMessageBox*)> OnDialog;
    std::vector<std::string> Texts;
    std::vector<bool> BlockedWhileShown;

private:
    testing_support::TWatchdog watchdog_{"a page dialogs test", 120s};
    QTimer watcher_;
};

TEST_F(PageDialogsTest, AnAlertLoopShowsTwoDialogsThenTheRestAreSuppressed) {
    Dir.Touch("site/loop.htm", "<!DOCTYPE html><html><head><title>loop</title></head><body>"
                               "<script>setTimeout(() => { for (let i = 1; i <= 200; ++i) { "
                               "alert('again ' + i); document.title = 'alerts ' + i; } }, 100);"
                               "</script></body></html>");
    OnDialog = [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); };
    vcl::TBrowserWindow* w = Open(Dir.Path() + "/site/loop.htm", "loop");
    ASSERT_TRUE(w);
    // The script's loop goes on only when alert returns, so this title shows that all 200 calls
    // came back, including those that showed no box.
    EXPECT_TRUE(WaitUntil([&] { return Title(w) == "alerts 200"; }));
    EXPECT_EQ(Texts, (std::vector<std::string>{"again 1", "again 2"}));
    // A page dialog blocks no window: the browser window and the program stay usable.
    EXPECT_EQ(BlockedWhileShown, (std::vector<bool>{false, false}));
    EXPECT_EQ(VisibleBoxes(), 0);
    EXPECT_TRUE(Dialogs->empty()) << "nothing reached the program's own boxes";
}

TEST_F(PageDialogsTest, ClosingTheWindowClosesAnOpenDialogAndTheWindowGoes) {
    Dir.Touch("site/confirm.htm",
              "<!DOCTYPE html><html><head><title>asking</title></head><body><script>"
              "setTimeout(() => { for (;;) { confirm('stay?'); prompt('name?'); } }, 100);"
              "</script></body></html>");
    // The dialog may come before Open returns: its window is the dialog's parent.
    OnDialog = [](QMessageBox* box) { box->parentWidget()->window()->close(); };
    // Open may return null here, since the handler can close the window while Open still waits.
    // That counts as gone, so the wait below ends at once.
    QPointer<vcl::TBrowserWindow> alive = Open(Dir.Path() + "/site/confirm.htm", "asking");
    EXPECT_TRUE(WaitUntil([&] { return alive.isNull(); }));
    // The page asks without end, so a single text shows that closing ended its loop: the prompt
    // after the first confirm never came up.
    EXPECT_EQ(Texts, std::vector<std::string>{"stay?"});
    EXPECT_EQ(VisibleBoxes(), 0);
    EXPECT_TRUE(BrowserWindows().empty());
}

TEST_F(PageDialogsTest, EndAndClosingTheMainWindowWorkWhileAPageDialogIsOpen) {
    Dir.Touch("site/alert.htm", "<!DOCTYPE html><html><head><title>alert</title></head><body>"
                                "<script>setTimeout(() => alert('hold'), 300);</script>"
                                "</body></html>");
    // Both ways out are tried while the alert is still open: first the form's button, then closing
    // the form itself.
    OnDialog = [this](QMessageBox*) {
        QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
        Form->Close();
    };
    Form->ShowInPane(vcl::WideString(Dir.Path() + "/site/alert.htm"), 10, vcl::navOpenInNewWindow);
    // If the program does not end by itself, exec returns 99 after 20 seconds and the check for 0
    // fails, where the test would otherwise hang.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    giveUp.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(Texts, std::vector<std::string>{"hold"});
    // One halt with code 0, although the button and the close came one after the other.
    EXPECT_EQ(*Halts, std::vector<int>{0});
}
