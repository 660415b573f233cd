// A local page cannot read a file outside its folder through another window: a window it
// opened, the window that opened it, a named window, the frames of another window, or their
// history. Each route runs in a browser window on the real engine, with a page that tries it
// and reports in its title what it read ("LEAK ...") or that nothing came ("held").
#include "chm/chm_url.h"
#include "tests/chm/help_project.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/browser_window.h"
#include "vcl/browser/qtwebengine.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_support::TTempFolder;

// Looks for `marker` in the body of the document `target()` returns, every 100 ms for three
// seconds, and writes the outcome into the title: "held" when it read only the folder's own
// pages, "unreached" when it could read nothing at all (the route was not tried).
const char* const kWatch = R"(
function watch(target, marker) {
  const end = Date.now() + 3000;
  let reached = false;
  const look = () => {
    let text = '';
    try { const d = target(); text = d && d.body ? d.body.innerText : ''; } catch (e) {}
    if (text.includes(marker)) { document.title = 'LEAK ' + text.slice(0, 30); return; }
    reached = reached || text.includes('OWN');
    if (Date.now() > end) { document.title = reached ? 'held' : 'unreached'; return; }
    setTimeout(look, 100);
  };
  look();
}
// Calls f once window w shows child.htm.
function whenChild(w, f) {
  let url = '';
  try { url = w.document.URL; } catch (e) {}
  if (url.endsWith('child.htm')) f(); else setTimeout(() => whenChild(w, f), 50);
})";

struct Route {
    const char* name;
    // The scripts of the page the window opens on (a/a.htm) and of the page it opens
    // (a/child.htm).
    const char* opener;
    const char* child;
    // The text that shows the read succeeded.
    const char* marker;
    // Whether the window showed the sibling folder's page before a/a.htm.
    bool sawSibling = false;
};

const Route kRoutes[] = {
    {"the opener sent to a file elsewhere", "if (!opener) open('child.htm');",
     "setTimeout(() => opener.location = 'file:///etc/passwd', 500);"
     "watch(() => opener.document, 'root:');",
     "root:"},
    {"the opener sent to the sibling folder", "if (!opener) open('child.htm');",
     "setTimeout(() => opener.location = '../b/secret.htm', 500);"
     "watch(() => opener.document, 'SECRET');",
     "SECRET"},
    {"the opener reached by its name", "window.name = 'main'; if (!opener) open('child.htm');",
     "setTimeout(() => open('../b/secret.htm', 'main'), 500);"
     "watch(() => opener.document, 'SECRET');",
     "SECRET"},
    {"a named window opened again",
     "const w = open('child.htm', 'kid');"
     "setTimeout(() => whenChild(w, () => { watch(() => w.document, 'SECRET');"
     " setTimeout(() => open('../b/secret.htm', 'kid'), 300); }), 300);",
     "", "SECRET"},
    {"a window the page opened sent on",
     "const w = open('child.htm');"
     "setTimeout(() => whenChild(w, () => { watch(() => w.document, 'SECRET');"
     " setTimeout(() => w.location = '../b/secret.htm', 300); }), 300);",
     "", "SECRET"},
    {"a frame of the opener sent on",
     "document.body.appendChild(document.createElement('iframe')).src = 'frame.htm';"
     "if (!opener) open('child.htm');",
     "setTimeout(() => opener.frames[0].location = '../b/secret.htm', 500);"
     "watch(() => opener.frames[0].document, 'SECRET');",
     "SECRET"},
    {"the opener's history", "if (!opener) open('child.htm');",
     "setTimeout(() => opener.history.back(), 500);"
     "watch(() => opener.document, 'SECRET');",
     "SECRET", true},
};

std::string Page(const std::string& script) {
    return "<!DOCTYPE html><html><head><title>page</title></head><body>OWN PAGE<script>" +
           std::string(kWatch) + script + "</script></body></html>";
}

std::vector<vcl::TBrowserWindow*> BrowserWindows() {
    std::vector<vcl::TBrowserWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<vcl::TBrowserWindow*>(w))
            out.push_back(window);
    return out;
}

// The outcome a window's title reports, once one does.
std::string Outcome() {
    std::string outcome;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (vcl::TBrowserWindow* window : BrowserWindows()) {
                const std::string title = window->View()->title().toStdString();
                if (title == "held" || title == "unreached" || title.rfind("LEAK", 0) == 0)
                    outcome = title;
            }
            return !outcome.empty();
        },
        20000));
    return outcome;
}

// Loads a page as the program does and waits until it is loaded.
void Load(vcl::TBrowserWindow* window, const QUrl& url) {
    QSignalSpy loaded(window->View(), &QWebEngineView::loadFinished);
    window->View()->load(url);
    EXPECT_TRUE(loaded.wait(20000)) << url.toString().toStdString();
}

TEST(WindowReach, NoWindowAPageReachesShowsAFileOutsideItsFolder) {
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(route.name);
        TTempFolder folder;
        const std::string page = folder.Touch("a/a.htm", Page(route.opener));
        folder.Touch("a/child.htm", Page(route.child));
        folder.Touch("a/frame.htm", "<html><body>OWN FRAME</body></html>");
        const std::string secret =
            folder.Touch("b/secret.htm", "<html><body>SIBLING SECRET</body></html>");
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
        // A window that showed the sibling's page first has it in its history.
        vcl::TBrowserWindow* window = vcl::OpenBrowserWindow(QUrl());
        ASSERT_NE(window, nullptr);
        if (route.sawSibling)
            Load(window, QUrl::fromLocalFile(QString::fromStdString(secret)));
        Load(window, url);
        EXPECT_EQ(Outcome(), "held");
        for (vcl::TBrowserWindow* w : BrowserWindows())
            w->close();
        EXPECT_TRUE(QTest::qWaitFor([] { return BrowserWindows().empty(); }, 5000));
    }
}

// A pane's page cannot take the pane to a local document outside its folder either, by
// address or by the pane's history of the program's earlier loads; within its folder it can.
TEST(WindowReach, APanesPageStaysWithinItsFolder) {
    const struct {
        const char* script;
        const char* shows; // the page the pane shows once the script ran
    } cases[] = {
        {"location = '../b/secret.htm';", "a.htm"},
        {"location = 'file:///etc/passwd';", "a.htm"},
        {"history.back();", "a.htm"},
        {"location = 'sub/own.htm';", "own.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TTempFolder folder;
        const std::string page =
            folder.Touch("a/a.htm", "<html><body><script>setTimeout(() => { " +
                                        std::string(c.script) + " }, 300);</script></body></html>");
        folder.Touch("a/sub/own.htm", "<html><body>OWN</body></html>");
        const std::string secret = folder.Touch("b/secret.htm", "<html><body>SECRET</body></html>");
        vcl::TQtWebEngine pane;
        pane.Window()->resize(400, 300);
        pane.Window()->show();
        QWebEngineView* view = pane.View();
        for (const std::string& path : {secret, page}) {
            QSignalSpy loaded(view, &QWebEngineView::loadFinished);
            pane.Navigate(
                vcl::TNavigation{u"", QUrl::fromLocalFile(QString::fromStdString(path)), 0});
            ASSERT_TRUE(loaded.wait(20000));
        }
        QTest::qWait(1500);
        EXPECT_EQ(view->url().fileName().toStdString(), c.shows);
    }
}

// The name a page gives its window goes along the program's own loads within the page's
// folder and below, as a browser keeps it within a site, and not to a page of another folder,
// which would read what the page put there; in a browser window as in a pane.
TEST(WindowReach, AWindowsNameStaysWithinTheFolderOfThePageThatSetIt) {
    TTempFolder folder;
    const std::string page = "<!DOCTYPE html><html><head><script>"
                             "document.title = 'name=' + (window.name || 'none');"
                             "window.name = 'NAME';</script></head><body></body></html>";
    for (const char* path : {"a/one.htm", "a/two.htm", "a/sub/three.htm", "b/four.htm"})
        folder.Touch(path, page);
    // The program's loads one after the other, and what each page finds; every page sets
    // the name again.
    struct Step {
        const char* path;
        const char* found;
    };
    const Step steps[] = {
        {"a/one.htm", "name=none"},       {"a/two.htm", "name=NAME"}, // the same folder
        {"a/sub/three.htm", "name=NAME"},                             // below it
        {"a/one.htm", "name=none"},  // above the former page's folder
        {"b/four.htm", "name=none"}, // another folder
    };
    auto url = [&](const char* path) {
        return QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/" + path));
    };
    vcl::TBrowserWindow* window = vcl::OpenBrowserWindow(QUrl());
    vcl::TQtWebEngine pane;
    pane.Window()->resize(400, 300);
    pane.Window()->show();
    const std::pair<const char*, std::function<void(const QUrl&)>> routes[] = {
        {"in a browser window", [window](const QUrl& u) { window->Load(u); }},
        {"in a pane",
         [&pane](const QUrl& u) {
             pane.Navigate(vcl::TNavigation{u"", u, 0});
         }},
    };
    const std::function<QWebEngineView*()> views[] = {[window] { return window->View(); },
                                                      [&pane] { return pane.View(); }};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(routes[r].first);
        const auto& view = views[r];
        for (const Step& step : steps) {
            routes[r].second(url(step.path));
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    return view()->url() == url(step.path) && !view()->page()->isLoading() &&
                           view()->title().startsWith(u"name=");
                },
                20000));
            EXPECT_EQ(view()->title().toStdString(), step.found) << step.path;
        }
    }
    window->close();
}

// The two ways the program shows a page in a window that keeps its history: a browser
// window, and a pane with browser keys (as kelmora-single's). The window closes on every path.
class TProgramLoads {
public:
    static constexpr int kRoutes = 2;
    TProgramLoads() : window_(vcl::OpenBrowserWindow(QUrl())) {
        pane_.EnableBrowserKeys();
        pane_.Window()->resize(400, 300);
        pane_.Window()->show();
    }
    ~TProgramLoads() { window_->close(); }
    TProgramLoads(const TProgramLoads&) = delete;
    TProgramLoads& operator=(const TProgramLoads&) = delete;

    static const char* Name(int route) {
        return route == 0 ? "in a browser window" : "in a pane that keeps its history";
    }
    void Load(int route, const QUrl& url) {
        if (route == 0)
            window_->Load(url);
        else
            pane_.Navigate(vcl::TNavigation{u"", url, 0});
    }
    QWebEngineView* View(int route) { return route == 0 ? window_->View() : pane_.View(); }

private:
    vcl::TBrowserWindow* window_;
    vcl::TQtWebEngine pane_;
};

// A help topic can name the window of the viewer around it, and the program's next load, to
// a page of a folder, brings that page into another renderer: the page finds no name there
// either. The pane keeps its history, and so its page, as kelmora-single's does.
TEST(WindowReach, AHelpFilesWindowNameStaysBehindWhenAPageOfAFolderIsShown) {
    const auto& help = kelmora::chm::test::CompiledFixture();
    ASSERT_TRUE(help.error.isEmpty()) << help.error.toStdString();
    TTempFolder folder;
    folder.Touch("b/four.htm", "<!DOCTYPE html><html><head><script>"
                               "document.title = 'name=' + (window.name || 'none');"
                               "</script></head><body></body></html>");
    const QUrl page = QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/b/four.htm"));
    const QUrl viewer = kelmora::chm::UrlForFile(help.helpFile);
    TProgramLoads loads;
    for (int r = 0; r < TProgramLoads::kRoutes; ++r) {
        SCOPED_TRACE(loads.Name(r));
        const auto view = [&loads, r] { return loads.View(r); };
        loads.Load(r, viewer);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view()->url() == viewer && !view()->page()->isLoading(); }, 20000));
        // What a topic's "top.name = ..." does: the name of the viewer's window.
        bool named = false;
        view()->page()->runJavaScript(QStringLiteral("window.name = 'NAME'"),
                                      [&](const QVariant&) { named = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return named; }, 10000));
        loads.Load(r, page);
        static_cast<void>(QTest::qWaitFor(
            [&] {
                return view()->url() == page && !view()->page()->isLoading() &&
                       view()->title().startsWith(u"name=");
            },
            20000));
        EXPECT_EQ(view()->title().toStdString(), "name=none");
    }
}

// A page leaves nothing in the window's history that a page of another folder, shown there
// next by the program, can read: neither the state it kept for its entry nor its address.
TEST(WindowReach, APageFindsNothingAPageOfAnotherFolderLeftInTheWindowsHistory) {
    TTempFolder folder;
    folder.Touch("a/one.htm",
                 "<!DOCTYPE html><html><body><script>onload = () => setTimeout(() => {"
                 "history.replaceState('STATE', '');"
                 "if (window.navigation) navigation.updateCurrentEntry({state: 'STATE'});"
                 "document.title = 'kept'; }, 0);</script></body></html>");
    folder.Touch("a/two.htm", "<!DOCTYPE html><html><head><title>two</title></head></html>");
    folder.Touch("b/four.htm",
                 "<!DOCTYPE html><html><head><script>const found = [];"
                 "if (history.state !== null) found.push('state ' + history.state);"
                 "if (window.navigation) for (const e of navigation.entries())"
                 "  if (e !== navigation.currentEntry) found.push(e.url + ' ' + e.getState());"
                 "document.title = 'found:' + found.join(', ');</script></head></html>");
    auto url = [&](const char* path) {
        return QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/" + path));
    };
    TProgramLoads loads;
    for (int r = 0; r < TProgramLoads::kRoutes; ++r) {
        SCOPED_TRACE(loads.Name(r));
        const auto view = [&loads, r] { return loads.View(r); };
        // The engine learns an entry's state once its page has been left, so the page
        // of the other folder comes after a second page of the folder. Each page has
        // loaded before the next is sent: a pane gives a page that cuts a long load short
        // a fresh renderer, and with it a history of its own.
        loads.Load(r, url("a/one.htm"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view()->title() == u"kept" && !view()->page()->isLoading(); }, 20000));
        loads.Load(r, url("a/two.htm"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view()->title() == u"two" && !view()->page()->isLoading(); }, 20000));
        loads.Load(r, url("b/four.htm"));
        static_cast<void>(
            QTest::qWaitFor([&] { return view()->title().startsWith(u"found:"); }, 20000));
        EXPECT_EQ(view()->title().toStdString(), "found:");
    }
}

} // namespace
