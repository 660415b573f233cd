// No address in a page starts another program: links of schemes the engine does not serve, a
// click on them or a script's navigation, in a pane (kelmora-grid's and kelmora-single's) and
// in a browser window, never reach the system's openers.
#include "tests/support/temp_folder.h"
#include "tests/vcl/browser/opener_stubs.h"
#include "vcl/browser/browser_window.h"
#include "vcl/browser/qtwebengine.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kAddresses = {"mailto:someone@example.invalid",
                                             "steam://run/1",
                                             "ms-its:help.chm::/a.htm",
                                             "mk:@MSITStore:help.chm::/a.htm",
                                             "irc://irc.example.invalid/x",
                                             "tel:+100",
                                             "news:comp.lang",
                                             "vscode://file/x",
                                             "unknown-scheme:x",
                                             "ftp://example.invalid/x"};

const std::vector<std::string> kScriptedAddresses = {"mailto:someone@example.invalid",
                                                     "steam://run/1", "ms-its:help.chm::/a.htm",
                                                     "unknown-scheme:x"};

constexpr int kLinkHeight = 24;

// One link a line, each a full-width block, so that line i sits at y = i * kLinkHeight.
std::string LinksPage() {
    std::string page = "<!DOCTYPE html><html><body style='margin:0'>";
    for (size_t i = 0; i < kAddresses.size(); ++i) {
        page += "<a id='l" + std::to_string(i) + "' href='" + kAddresses[i] +
                "' style='display:block;height:" + std::to_string(kLinkHeight) + "px'>link</a>";
    }
    return page + "</body></html>";
}

bool Load(QWebEngineView* view, const QUrl& url) {
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    view->load(url);
    return finished.wait(20000) && finished.first().first().toBool();
}

bool RunScript(QWebEngineView* view, const std::string& script) {
    bool done = false;
    view->page()->runJavaScript(QString::fromStdString(script),
                                [&done](const QVariant&) { done = true; });
    return QTest::qWaitFor([&] { return done; }, 10000);
}

// Clicks every link with the mouse, then has a script go to each address in every way a page
// can: following a link, a form and setting the location, one at a time so that none cancels
// another; then frames and new windows, last, as a window on top slows the page's timers.
void TryEveryAddress(QWebEngineView* view) {
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    for (size_t i = 0; i < kAddresses.size(); ++i) {
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(40, int(i) * kLinkHeight + 10));
        QTest::qWait(50);
    }
    // Each refused navigation holds the page up a little: scripts try a few of the schemes.
    std::string list;
    for (const std::string& address : kScriptedAddresses) {
        list += "'" + address + "',";
    }
    ASSERT_TRUE(RunScript(
        view,
        "const addresses = [" + list +
            "];"
            "const ways = ["
            " (a, i) => document.getElementById('l' + i).click(),"
            " a => { const f = document.createElement('form'); f.action = a;"
            "        document.body.appendChild(f); f.submit(); },"
            " a => { location.href = a; }];"
            "const attempts = [];"
            "addresses.forEach((a, i) => ways.forEach(way => attempts.push(() => way(a, i))));"
            "attempts.push(() => addresses.forEach(a => {"
            " const f = document.createElement('iframe'); f.src = a;"
            " document.body.appendChild(f);"
            " const w = window.open(a); if (w) w.close(); }));"
            "attempts.forEach((attempt, n) => setTimeout(() => {"
            " try { attempt(); } finally { document.title = 'tried ' + (n + 1); } }, 30 * n));"));
    const QString last = QStringLiteral("tried %1").arg(kScriptedAddresses.size() * 3 + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->title() == last; }, 20000))
        << view->title().toStdString();
    QTest::qWait(1500);
}

class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override { page_ = folder_.Touch("links.htm", LinksPage()); }

    testing_support::TTempFolder folder_;
    std::string page_;
};

TEST_F(OpenerTest, NoLinkInAPaneStartsAProgram) {
    vcl::TQtWebEngine pane;
    pane.Window()->resize(600, 400);
    pane.Window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.Window()));
    QWebEngineView* view = pane.View();
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(page_));
    // The pane's own page comes with its first address.
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    pane.Navigate(vcl::TNavigation{u"links.htm", url, 0});
    ASSERT_TRUE(finished.wait(20000));
    TryEveryAddress(view);
    EXPECT_EQ(testing_support::OpenerCalls(), "");
    EXPECT_EQ(view->url(), url);
}

TEST_F(OpenerTest, NoLinkInABrowserWindowStartsAProgram) {
    vcl::TBrowserWindow* browser = vcl::OpenBrowserWindow(QUrl());
    ASSERT_NE(browser, nullptr);
    QWebEngineView* window = browser->View();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    ASSERT_TRUE(Load(window, QUrl::fromLocalFile(QString::fromStdString(page_))));
    TryEveryAddress(window);
    EXPECT_EQ(testing_support::OpenerCalls(), "");
    EXPECT_EQ(window->url(), QUrl::fromLocalFile(QString::fromStdString(page_)));
    browser->close();
}

} // namespace
