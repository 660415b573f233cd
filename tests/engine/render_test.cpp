// The real engine in the panes: what a scan shows, saved pages of both kinds, typed
// addresses, and the browser window that a click on a frame opens.
#include "tests/engine/engine_fixture.h"
#include "tests/engine/loopback_server.h"

#include "vcl/sysutils.h"

#include <QApplication>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <map>
#include <memory>

namespace {

const QColor Red(255, 0, 0), Green(0, 160, 0), Blue(0, 0, 255), White(255, 255, 255);

// A saved web archive: one HTML part in a multipart/related message.
std::string WebArchive(const QColor& colour) {
    return "From: <Saved by Blink>\r\n"
           "Subject: archive\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related; type=\"text/html\"; boundary=\"----part\"\r\n"
           "\r\n"
           "------part\r\n"
           "Content-Type: text/html\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n"
           "Content-Location: http://archive.invalid/page.htm\r\n"
           "\r\n"
           "<html><body style=3D\"margin:0;background:" +
           colour.name().toStdString() +
           "\"></body></html>\r\n"
           "------part--\r\n";
}

} // namespace

TEST_F(EngineTest, AScanShowsEachPageInItsPaneAndTheRestBlank) {
    const std::map<std::string, QColor> colours = {
        {"a.htm", Red}, {"b.html", Green}, {"c.HTM", Blue}};
    for (const auto& [name, colour] : colours)
        Dir.Touch("three/" + name, ColourPage(colour));
    Enter(Dir.Path() + "/three");
    ASSERT_EQ(Form->EntryCount, 3);
    // The folder lists in the file system's order, so each pane's colour is looked up.
    for (int n = 1; n <= 3; ++n) {
        const std::string name = SlotOf(Form->FList, n).Name;
        EXPECT_TRUE(PaneShows(n, colours.at(name))) << "pane " << n << " " << name;
    }
    for (int n = 4; n <= 9; ++n) {
        EXPECT_TRUE(PaneShows(n, White)) << "pane " << n;
        // A blank pane is white before its blank page has loaded; on a busy machine the load
        // may take a moment longer.
        WaitUntil([&] { return !PaneView(n)->url().isEmpty(); });
        EXPECT_EQ(PaneView(n)->url(), QUrl("about:blank")) << "pane " << n;
    }
    EXPECT_TRUE(Dialogs->empty());
}

TEST_F(EngineTest, ASavedWebArchiveRendersInAPane) {
    Dir.Touch("archive/page.mht", WebArchive(Blue));
    Enter(Dir.Path() + "/archive");
    ASSERT_EQ(Form->EntryCount, 1);
    EXPECT_TRUE(PaneShows(1, Blue));
}

TEST_F(EngineTest, TypedAddressesLoadInPanesRedirectsIncluded) {
    TLoopbackServer server;
    Form->ShowInPane(vcl::WideString(server.Url("/page/blue")), 1, 0);
    Form->ShowInPane(vcl::WideString(server.Url("/redirect")), 2, 0);
    EXPECT_TRUE(PaneShows(1, Blue));
    EXPECT_TRUE(PaneShows(2, QColor(0, 128, 0)));
    EXPECT_EQ(PaneView(2)->url(), QUrl(QString::fromStdString(server.Url("/page/green"))));
    EXPECT_TRUE(Dialogs->empty());
}

// The engine's own page for an address it cannot reach speaks the program's language, whatever
// the session's locale (the tests run in C.UTF-8): a loopback port that nothing listens on.
TEST_F(EngineTest, AnAddressThatCannotBeReachedShowsTheEnginesPageInJapanese) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const std::string address = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/";
    closed.close();
    Form->ShowInPane(vcl::WideString(address), 1, 0);
    // The page's text comes back later; a request still open when the page goes is answered
    // then, so the answer lands in memory that outlives the test.
    const auto text = std::make_shared<QString>();
    const bool shown = WaitUntil([&] {
        PaneView(1)->page()->toPlainText([text](const QString& t) { *text = t; });
        return text->contains(u"127.0.0.1");
    });
    ASSERT_TRUE(shown) << text->toStdString();
    EXPECT_TRUE(text->contains(u"このサイトにアクセスできません")) << text->toStdString();
    EXPECT_FALSE(text->contains(u"This site")) << text->toStdString();
    EXPECT_TRUE(Dialogs->empty());
}

TEST_F(EngineTest, AFrameClickOpensABrowserWindowThatDoesNotKeepTheProgramRunning) {
    Dir.Touch("one/page.htm", ColourPage(Green));
    Enter(Dir.Path() + "/one");
    ASSERT_TRUE(PaneShows(1, Green));
    ASSERT_TRUE(BrowserWindows().empty());

    QTest::mouseClick(Form->GroupBox1->Handle(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(BrowserWindows().size(), 1u);
    QWebEngineView* window = BrowserWindows().front();
    EXPECT_TRUE(window->isVisible());
    const QUrl page = QUrl::fromLocalFile(QString::fromStdString(Dir.Path() + "/one/page.htm"));
    EXPECT_TRUE(WaitUntil([&] { return window->url() == page; }))
        << window->url().toString().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return CentreColour(window) == Green; }));
    EXPECT_TRUE(PaneShows(1, Green)) << "the pane keeps its page";

    // Closing the main window ends the message loop although a browser window is open.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    giveUp.start(10000);
    QTimer::singleShot(0, [this] { Form->Close(); });
    EXPECT_EQ(QApplication::exec(), 0);
}
