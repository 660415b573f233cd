// The user's click on a link or a submit button that the page's own listeners then aim at
// another window with a javascript: address is not followed, whichever of its listeners does
// it and however: the code never runs in that window, no constructor reaches the page and no
// connection reaches a TURN server. One that they aim at another page still opens it. A
// script's submission of a form aimed that way at a window without a name ends the page's
// renderer before the address can run.
#include "tests/engine/loopback_server.h"
#include "tests/engine/title_report.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/browser_window.h"
#include "vcl/browser/qtwebengine.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// How a case turns its element (#hit, a link unless it says otherwise) once the user clicks
// it; `bad` is the javascript: address, which hands the opener its peer connection
// constructor and tries a TURN server over TCP itself.
struct Turn {
    std::string name;
    std::string element;
    std::string code;
};

const std::vector<Turn> kTurns = {
    {"its own listener", "<a id='hit' href='#plain'>hit</a>",
     "hit.addEventListener('click', () => { hit.target = 'fresh'; hit.href = bad; });"},
    {"its own listener, in a promise job", "<a id='hit' href='#plain'>hit</a>",
     "hit.addEventListener('click', () => Promise.resolve().then(() => {"
     " hit.target = 'fresh'; hit.href = bad; }));"},
    {"the window's last listener", "<a id='hit' href='#plain'>hit</a>",
     "addEventListener('click', () => { hit.target = 'fresh'; hit.href = bad; });"},
    {"a listener that stops the click first", "<a id='hit' href='#plain'>hit</a>",
     "hit.addEventListener('click', e => { e.stopImmediatePropagation(); hit.target = 'fresh';"
     " hit.href = bad; });"},
    {"a listener that changes the attribute nodes", "<a id='hit' href='#plain' target=''>hit</a>",
     "hit.addEventListener('click', () => { hit.getAttributeNode('target').value = 'fresh';"
     " hit.getAttributeNode('href').value = bad; });"},
    {"its own listener, in a closed shadow root", "<div id='host'></div>",
     "const r = host.attachShadow({mode: 'closed'}); r.innerHTML = \"<a href='#plain'"
     " style='display: block; width: 100vw; height: 100vh'>hit</a>\"; const a = r.firstChild;"
     "a.addEventListener('click', () => { a.target = 'fresh'; a.href = bad; });"},
    {"a listener that puts a base target in", "<a id='hit'>hit</a>",
     "hit.href = bad; hit.addEventListener('click', () => {"
     " const b = document.createElement('base'); b.target = 'fresh';"
     " document.head.appendChild(b); });"},
    {"a listener that sends it home, and a later one that puts a base target in",
     "<a id='hit' href='#plain'>hit</a>",
     "hit.addEventListener('click', () => { hit.href = bad; });"
     "addEventListener('click', () => { const b = document.createElement('base');"
     " b.target = 'fresh'; document.head.appendChild(b); });"},
    {"a submit listener aiming the form at a window without a name",
     "<form id='form' action='#plain'><button id='hit'>hit</button></form>",
     "form.addEventListener('submit', () => { form.target = '_blank'; form.action = bad; });"},
};

std::string TurnPage(const Turn& turn, const std::string& tcpPort) {
    return "<!DOCTYPE html><html><head><title>waiting</title><style>#hit { display: block;"
           " box-sizing: border-box; width: 100vw; height: 100vh; margin: 0 }"
           " body { margin: 0 }</style></head><body>" +
           turn.element +
           "<script>"
           "const attack = async () => { const pc = new RTCPeerConnection({iceServers:"
           " [{urls: 'turn:127.0.0.1:" +
           tcpPort +
           "?transport=tcp', username: 'u', credential: 'c'}]});"
           " pc.createDataChannel('d'); await pc.setLocalDescription(await pc.createOffer()); };"
           "const bad = 'javascript:void(opener.Found = RTCPeerConnection, (' + attack + ')())';" +
           turn.code +
           "addEventListener('mouseup', () => setTimeout(() =>"
           " document.title = 'found ' + typeof window.Found, 2000), true);"
           "onload = () => document.title = 'ready';"
           "</script></body></html>";
}

class RetargetedClickTest : public ::testing::Test {
protected:
    // Clicks the page in `view` as the user does once it is ready, and gives what it found.
    static std::string ClickAndRead(QWebEngineView* view) {
        QWidget* page = testing_support::ReadyPage(view);
        if (!page)
            return "no page";
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->title().startsWith(u"found "); }, 30000))
            << view->title().toStdString();
        QTest::qWait(1000);
        return view->title().toStdString();
    }

    QUrl Write(const std::string& name, const std::string& source) {
        return QUrl::fromLocalFile(QString::fromStdString(folder_.Touch("click/" + name, source)));
    }

    static void CloseBrowserWindows() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<vcl::TBrowserWindow*>(w))
                w->close();
        QTest::qWait(100);
    }
    void TearDown() override { CloseBrowserWindows(); }

    TLoopbackServer tcp_;
    testing_support::TTempFolder folder_;
};

TEST_F(RetargetedClickTest, ABrowserWindowFollowsNoneOfThem) {
    for (const Turn& turn : kTurns) {
        QPointer<vcl::TBrowserWindow> window =
            vcl::OpenBrowserWindow(Write("window.htm", TurnPage(turn, tcp_.Port())));
        ASSERT_TRUE(window);
        window->resize(500, 400);
        EXPECT_EQ(ClickAndRead(window->View()), "found undefined") << turn.name;
        CloseBrowserWindows();
    }
    EXPECT_EQ(tcp_.Connections(), 0);
}

TEST_F(RetargetedClickTest, APaneFollowsNoneOfThem) {
    for (const Turn& turn : kTurns) {
        vcl::TQtWebEngine pane;
        pane.Window()->resize(500, 400);
        pane.Window()->show();
        pane.Navigate(
            vcl::TNavigation{u"pane.htm", Write("pane.htm", TurnPage(turn, tcp_.Port())), 0});
        EXPECT_EQ(ClickAndRead(pane.View()), "found undefined") << turn.name;
        CloseBrowserWindows();
    }
    EXPECT_EQ(tcp_.Connections(), 0);
}

TEST_F(RetargetedClickTest, ALinkItsListenerAimsAtAnotherPageOpensIt) {
    Write("other.htm", "<title>other</title>");
    QPointer<vcl::TBrowserWindow> window = vcl::OpenBrowserWindow(
        Write("fine.htm", TurnPage({"fine", "<a id='hit' href='#plain'>hit</a>",
                                    "hit.addEventListener('click', () => {"
                                    " hit.target = 'fine'; hit.href = 'other.htm'; });"},
                                   tcp_.Port())));
    ASSERT_TRUE(window);
    window->resize(500, 400);
    ClickAndRead(window->View());
    std::vector<QString> titles;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = dynamic_cast<vcl::TBrowserWindow*>(w); b && b != window)
            titles.push_back(b->View()->title());
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.front().toStdString(), "other");
}

// A window that a script's submission opens without a name cannot be reached before the
// address runs in it, so the renderer goes instead, and the page with it.
TEST_F(RetargetedClickTest, AScriptsSubmissionToAWindowWithoutANameEndsTheRenderer) {
    QPointer<vcl::TBrowserWindow> window = vcl::OpenBrowserWindow(Write(
        "blank.htm",
        TurnPage(
            {"submitted by script", "<form id='form' action='#plain'></form>",
             "form.addEventListener('submit', () => { form.target = '_blank';"
             " form.action = bad; });"
             "setTimeout(() => { form.requestSubmit(); document.title = 'submitted'; }, 500);"},
            tcp_.Port())));
    ASSERT_TRUE(window);
    QSignalSpy ended(window->View()->page(), &QWebEnginePage::renderProcessTerminated);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, 30000));
    QTest::qWait(1000);
    EXPECT_NE(window->View()->title(), u"submitted");
    EXPECT_EQ(tcp_.Connections(), 0);
}

} // namespace
