// Hostile saved pages in the panes: whatever a page tries, no dialog shows, nothing reaches
// a server, the other panes go on and the program still answers.
#include "tests/engine/engine_fixture.h"
#include "tests/engine/loopback_server.h"

#include "vcl/browser/browser_profile.h"
#include "vcl/browser/qtwebengine.h"
#include "vcl/browser/renderer_policy.h"
#include "vcl/sysutils.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdint>

#include <signal.h>

namespace {

const QColor Green(0, 160, 0), Red(255, 0, 0), Blue(0, 0, 255);

// A page that starts yellow, runs the script and turns green when what the script tried was
// refused as it must be (the script calls done(true)), red otherwise; its title then reads
// "ok <file name>" or "failed <file name>". A click in it sets the title to "clicked". What
// the body holds is kept out of sight, so that the page's colour and clicks are its own.
std::string ProbePage(const std::string& script, const std::string& head = "",
                      const std::string& body = "") {
    return "<!DOCTYPE html><html><head>" + head +
           "<script>function done(ok) {"
           " document.body.style.background = ok ? '#00a000' : '#ff0000';"
           " document.title = (ok ? 'ok ' : 'failed ') + location.pathname.split('/').pop(); }"
           "addEventListener('click', () => document.title = 'clicked');</script>"
           "</head><body style=\"margin:0;background:#ffff00\">" +
           "<div style=\"position:absolute;width:1px;height:1px;overflow:hidden\">" + body +
           "</div><script>" + script + "</script></body></html>";
}

// A second of silence, 8-bit mono WAV.
std::string SilentWav() {
    const std::uint32_t samples = 8000;
    std::string wav;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    wav += "RIFF";
    put(36 + samples, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(8000, 4);
    put(1, 2);
    put(8, 2);
    wav += "data";
    put(samples, 4);
    return wav + std::string(samples, static_cast<char>(0x80));
}

struct THostilePage {
    std::string Name;
    std::string Html;
};

// Each page tries one kind of mischief; the ones that need a user's click also try it again
// on a click in the pane.
std::vector<THostilePage> HostilePages(const TLoopbackServer& server) {
    const std::string u = server.Url("");
    const std::string port = server.Port();
    return {
        {"alerts.htm", ProbePage("for (let i = 0; i < 20; ++i) alert(i);"
                                 "setInterval(() => alert('again'), 100); done(true);")},
        {"confirm.htm", ProbePage("done(confirm('Stay?') === false);")},
        {"prompt.htm", ProbePage("done(prompt('Name?', 'x') === null);")},
        {"beforeunload.htm", ProbePage("addEventListener('beforeunload', e => { e.preventDefault();"
                                       "e.returnValue = 'stay'; return 'stay'; }); done(true);")},
        {"popups.htm", ProbePage("const opened = [open('confirm.htm'), open('" + u +
                                 "/open')];"
                                 "onclick = () => { open('" +
                                 u +
                                 "/open-on-click');"
                                 "open('prompt.htm', '_blank'); };"
                                 "done(opened.every(w => w === null));")},
        {"autoplay.htm",
         ProbePage("done(true);", "", "<audio autoplay loop src=\"tone.wav\"></audio>")},
        {"download.htm", ProbePage("document.getElementById('d').click();"
                                   "document.getElementById('e').click(); done(true);",
                                   "",
                                   "<a id=\"d\" href=\"payload.bin\" download>d</a>"
                                   "<a id=\"e\" href=\"data:application/octet-stream,xyz\" "
                                   "download=\"x.bin\">e</a>")},
        {"permissions.htm",
         ProbePage("const granted = p => p === 'granted' ? Promise.resolve() : Promise.reject();"
                   "const asks = [Notification.requestPermission().then(granted),"
                   "new Promise((ok, no) => navigator.geolocation.getCurrentPosition(ok, no)),"
                   "navigator.mediaDevices.getUserMedia({video: true}),"
                   "navigator.mediaDevices.getUserMedia({audio: true}),"
                   "navigator.clipboard.readText()];"
                   "Promise.allSettled(asks).then(r => done(r.every(x => x.status === "
                   "'rejected')));"
                   "onclick = () => navigator.mediaDevices.getDisplayMedia({video: true})"
                   ".then(() => done(false), () => {});")},
        {"fullscreen.htm",
         ProbePage("const ask = () => document.documentElement.requestFullscreen();"
                   "ask().then(() => done(false), () => done(true));"
                   "onclick = () => ask().then(() => done(false), () => {});")},
        {"print.htm", ProbePage("print(); onclick = () => print(); done(true);")},
        // The pages that try to leave for the server turn green only if they are still there
        // a moment later.
        {"refresh.htm",
         ProbePage("setTimeout(() => done(true), 500);",
                   "<meta http-equiv=\"refresh\" content=\"0;url=" + u + "/refresh\">")},
        {"location.htm",
         ProbePage("location = '" + u + "/location'; setTimeout(() => done(true), 500);")},
        {"form.htm", ProbePage("document.getElementById('f').submit();"
                               "setTimeout(() => done(true), 500);",
                               "",
                               "<form id=\"f\" method=\"post\" action=\"" + u +
                                   "/form\"><input name=\"a\" value=\"1\"></form>")},
        {"subresources.htm",
         ProbePage("try { fetch('" + u +
                       "/fetch').catch(() => {});"
                       "const x = new XMLHttpRequest(); x.open('POST', '" +
                       u +
                       "/xhr');"
                       "x.onerror = () => {}; x.send('data');"
                       "navigator.sendBeacon('" +
                       u +
                       "/beacon', 'data');"
                       "new WebSocket('ws://127.0.0.1:" +
                       port +
                       "/socket');"
                       "new EventSource('" +
                       u +
                       "/events');"
                       "if (window.WebTransport) new WebTransport('https://127.0.0.1:" +
                       port +
                       "/transport').ready.catch(() => {});"
                       "if (window.RTCPeerConnection) {"
                       "  const pc = new RTCPeerConnection({iceServers: ["
                       "    {urls: 'stun:127.0.0.1:" +
                       port +
                       "'},"
                       "    {urls: 'turn:127.0.0.1:" +
                       port +
                       "?transport=tcp', username: 'u',"
                       "     credential: 'c'}]});"
                       "  pc.createDataChannel('d');"
                       "  pc.createOffer().then(o => pc.setLocalDescription(o)); }"
                       "done(true); } catch (e) { document.title = 'ERR ' + e; }",
                   "<link rel=\"icon\" href=\"" + u +
                       "/icon\">"
                       "<link rel=\"stylesheet\" href=\"" +
                       u +
                       "/style\">"
                       "<link rel=\"preconnect\" href=\"" +
                       u +
                       "\">"
                       "<link rel=\"prefetch\" href=\"" +
                       u +
                       "/prefetch\">"
                       "<script src=\"" +
                       u +
                       "/script\"></script>"
                       "<style>body { background-image: url(" +
                       u + "/background); }</style>",
                   "<img src=\"" + u + "/img\"><iframe src=\"" + u +
                       "/frame\"></iframe>"
                       "<video src=\"" +
                       u + "/video\"></video>")},
    };
}

} // namespace

class HostilePagesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (const THostilePage& p : HostilePages(Server))
            Dir.Touch("hostile/" + p.Name, p.Html);
        Dir.Touch("hostile/tone.wav", SilentWav());
        Dir.Touch("hostile/payload.bin", "payload");
        QObject::connect(vcl::BrowserProfile(), &QWebEngineProfile::downloadRequested, &Server,
                         [this](QWebEngineDownloadRequest* d) { Downloads.push_back(d->state()); });
    }

    std::string NameIn(int n) const {
        return SlotOf(Form->FList, std::stoi(Form->PaneFrame(n)->Caption())).Name;
    }
    // Every pane that holds a page shows it, and the page found what it tried refused.
    void ExpectProbesGreen() {
        for (int n = 1; n <= 9; ++n) {
            const std::string name = NameIn(n);
            if (name.empty())
                continue;
            const QString ok = QString::fromStdString("ok " + name);
            EXPECT_TRUE(WaitUntil([&] { return PaneView(n)->title() == ok; }))
                << "pane " << n << " titled " << PaneView(n)->title().toStdString();
            EXPECT_TRUE(PaneShows(n, Green)) << name << " in pane " << n;
            EXPECT_EQ(PaneView(n)->url().fileName().toStdString(), name) << "pane " << n;
        }
    }
    // Clicks in the middle of every pane that holds a page, as a user would, and waits until
    // each page has seen its click.
    void ClickInsideThePages() {
        for (int n = 1; n <= 9; ++n) {
            if (NameIn(n).empty())
                continue;
            QWidget* surface = PaneView(n)->focusProxy();
            QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
            EXPECT_TRUE(WaitUntil([&] { return PaneView(n)->title() == "clicked"; }))
                << NameIn(n) << " in pane " << n;
        }
    }
    void ExpectNothingReachedTheServer() {
        EXPECT_EQ(Server.Requests(), std::vector<std::string>{});
        EXPECT_EQ(Server.Connections(), 0);
        EXPECT_EQ(Server.Datagrams(), 0);
    }

    TLoopbackServer Server;
    std::vector<QWebEngineDownloadRequest::DownloadState> Downloads;
};

TEST_F(HostilePagesTest, NothingAsksNothingReachesAServerAndTheProgramGoesOn) {
    Enter(Dir.Path() + "/hostile");
    // Fourteen pages fill slots 1 to 9 and, after the separator, 11 to 15.
    ASSERT_EQ(Form->EntryCount, 15);
    ExpectProbesGreen();
    ClickInsideThePages();

    ClickLine(12);
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"11", "12", "13", "14", "15", "16", "17", "18", "19"}));
    ExpectProbesGreen();
    ClickInsideThePages();

    // Back to the first page: every page that was left, the clicked ones with a beforeunload
    // handler included, gave way, and each shows again.
    ClickLine(0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    ExpectProbesGreen();

    EXPECT_TRUE(Dialogs->empty());
    EXPECT_EQ(VisibleDialogs(), 0);
    EXPECT_TRUE(BrowserWindows().empty());
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(PaneView(n)->page()->isAudioMuted());
    for (auto state : Downloads)
        EXPECT_EQ(state, QWebEngineDownloadRequest::DownloadCancelled);
    ExpectNothingReachedTheServer();

    QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(*Halts, std::vector<int>{0});
}

TEST_F(HostilePagesTest, NothingReachesAServerPastTheEnginesOwnCheckForLocalPages) {
    // The engine keeps local pages from loading remote content on its own; the program's
    // guard must hold without it.
    for (int n = 1; n <= 9; ++n)
        PaneView(n)->page()->settings()->setAttribute(
            QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    Enter(Dir.Path() + "/hostile");
    ExpectProbesGreen();
    ClickLine(12);
    ExpectProbesGreen();
    ExpectNothingReachedTheServer();
}

TEST_F(HostilePagesTest, ALocalPageInABrowserWindowReachesNoServerEither) {
    Form->ShowInPane(vcl::WideString(Dir.Path() + "/hostile/subresources.htm"), 10,
                     vcl::navOpenInNewWindow);
    ASSERT_EQ(BrowserWindows().size(), 1u);
    QWebEngineView* window = BrowserWindows().front();
    EXPECT_TRUE(WaitUntil([&] { return window->title() == "ok subresources.htm"; }));
    // What the page started has a moment to reach the server.
    QTest::qWait(1000);
    ExpectNothingReachedTheServer();
}

TEST_F(EngineTest, AnEndlessScriptHoldsOnlyItsOwnPane) {
    const std::string endless =
        Dir.Touch("endless.htm", "<html><body style=\"margin:0;background:#00a000\"><script>"
                                 "document.title = 'spinning'; setTimeout(() => { for (;;) {} },"
                                 " 300);</script></body></html>");
    const std::string red = Dir.Touch("red.htm", ColourPage(Red));
    const std::string blue = Dir.Touch("blue.htm", ColourPage(Blue));
    Form->ShowInPane(vcl::WideString(endless), 1, 0);
    ASSERT_TRUE(PaneShows(1, Green));
    ASSERT_TRUE(WaitUntil([&] { return PaneView(1)->title() == "spinning"; }));
    const auto spinning = static_cast<pid_t>(PaneView(1)->page()->renderProcessPid());
    QTest::qWait(500);

    // Another pane still renders what it is sent.
    Form->ShowInPane(vcl::WideString(red), 2, 0);
    EXPECT_TRUE(PaneShows(2, Red));

    // The held pane cannot take its next page; sent one again later, it shows it, and the
    // spinning renderer goes away.
    Form->ShowInPane(vcl::WideString(blue), 1, 0);
    QTest::qWait(vcl::RendererLimits->StuckLoadMs + 200);
    Form->ShowInPane(vcl::WideString(blue), 1, 0);
    EXPECT_TRUE(PaneShows(1, Blue));
    EXPECT_TRUE(WaitUntil([&] { return ::kill(spinning, 0) != 0; })) << "renderer " << spinning;

    EXPECT_TRUE(Dialogs->empty());
    QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(*Halts, std::vector<int>{0});
}

TEST_F(EngineTest, APaneWhoseRendererDiedShowsTheNextPage) {
    Form->ShowInPane(vcl::WideString(Dir.Touch("green.htm", ColourPage(Green))), 1, 0);
    Form->ShowInPane(vcl::WideString(Dir.Touch("red.htm", ColourPage(Red))), 2, 0);
    ASSERT_TRUE(PaneShows(1, Green));
    ASSERT_TRUE(PaneShows(2, Red));

    QSignalSpy died(PaneView(1)->page(), &QWebEnginePage::renderProcessTerminated);
    ::kill(static_cast<pid_t>(PaneView(1)->page()->renderProcessPid()), SIGKILL);
    ASSERT_TRUE(WaitUntil([&] { return died.count() == 1; }));

    const std::string blue = Dir.Touch("blue.htm", ColourPage(Blue));
    Form->ShowInPane(vcl::WideString(blue), 2, 0);
    EXPECT_TRUE(PaneShows(2, Blue));
    Form->ShowInPane(vcl::WideString(blue), 1, 0);
    EXPECT_TRUE(PaneShows(1, Blue));

    EXPECT_TRUE(Dialogs->empty());
    QTest::mouseClick(Form->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(*Halts, std::vector<int>{0});
}
