// WebRTC is closed to local pages: by no route (a frame that never loads a document of its
// own, a constructor copied out of one, a window opened empty) does a page gather a candidate
// or send a datagram to a loopback STUN or TURN server; the engine sends no WebRTC UDP at all.
// TURN over TCP is closed where the profile's script reaches the document: the top window and
// every frame that loads a document of its own.
#include "tests/engine/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/browser_window.h"
#include "vcl/browser/qtwebengine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// How each route gets hold of a peer connection constructor (`C` is what it finds), and
// whether the profile's script runs in the document it comes from.
struct Route {
    std::string name;
    std::string code;
    bool scripted;
};

const std::vector<Route> kRoutes = {
    {"top window", "C = window.RTCPeerConnection || window.webkitRTCPeerConnection;", true},
    {"script-made frame",
     "const f = document.createElement('iframe'); document.body.appendChild(f);"
     "C = f.contentWindow.RTCPeerConnection;",
     false},
    {"parser-made frame", "C = document.getElementById('empty').contentWindow.RTCPeerConnection;",
     true},
    {"about:blank frame", "C = document.getElementById('blank').contentWindow.RTCPeerConnection;",
     true},
    {"javascript: frame", "C = document.getElementById('js').contentWindow.RTCPeerConnection;",
     true},
    {"object", "C = document.getElementById('object').contentWindow.RTCPeerConnection;", true},
    {"written frame",
     "const f = document.createElement('iframe'); document.body.appendChild(f);"
     "f.contentDocument.open(); f.contentDocument.write('<p>x'); f.contentDocument.close();"
     "C = f.contentWindow.RTCPeerConnection;",
     false},
    {"frame sent to about:blank",
     "const f = document.getElementById('loaded'); f.contentWindow.location = 'about:blank';"
     "await new Promise(r => setTimeout(r, 500)); C = f.contentWindow.RTCPeerConnection;",
     true},
    {"copied constructor",
     "const f = document.createElement('iframe'); document.body.appendChild(f);"
     "window.Copied = f.contentWindow.RTCPeerConnection; f.remove(); C = window.Copied;",
     false},
    {"empty window", "const w = window.open(''); C = w && w.RTCPeerConnection;", false},
};

// A page that tries every route in turn and notes in its title, for each, "closed" when it
// found no constructor or could gather nothing, else how many candidates it gathered.
// STUN and TURN over UDP go to `udpPort` on every route, TURN over TCP to `tcpPort` on the
// routes the profile's script covers.
std::string RoutesPage(const std::string& udpPort, const std::string& tcpPort) {
    std::string routes;
    std::string names;
    std::string scripted;
    for (const Route& route : kRoutes) {
        routes += "async () => { let C; " + route.code + " return C; },";
        names += "'" + route.name + "',";
        scripted += route.scripted ? "true," : "false,";
    }
    return "<!DOCTYPE html><html><head><title>trying</title></head><body>"
           "<iframe id='empty'></iframe><iframe id='blank' src='about:blank'></iframe>"
           "<iframe id='js' src=\"javascript:''\"></iframe>"
           "<object id='object' data='about:blank'></object>"
           "<iframe id='loaded' src='frame.htm'></iframe><script>"
           "const names = [" +
           names + "]; const routes = [" + routes + "]; const scripted = [" + scripted +
           "];"
           "const udp = [{urls: 'stun:127.0.0.1:" +
           udpPort + "'}, {urls: 'stun:localhost:" + udpPort +
           "'},"
           " {urls: 'turn:127.0.0.1:" +
           udpPort +
           "?transport=udp', username: 'typed-addresses', credential: 'c'}];"
           "const tcp = [{urls: 'turn:127.0.0.1:" +
           tcpPort +
           "?transport=tcp', username: 'typed-addresses', credential: 'c'}];"
           "const results = {};"
           "async function gather(C, i) {"
           "  if (typeof C !== 'function') return 'closed';"
           "  let found = 0;"
           "  try { const pc = new C({iceServers: scripted[i] ? udp.concat(tcp) : udp});"
           "    pc.onicecandidate = e => { if (e.candidate) found++; };"
           "    pc.createDataChannel('d'); await pc.setLocalDescription(await pc.createOffer());"
           "    await new Promise(r => setTimeout(r, 1500));"
           "  } catch (e) { return 'closed'; }"
           "  return found ? found + ' candidates' : 'closed'; }"
           "onload = async () => { for (let i = 0; i < routes.length; i++) {"
           "  let r; try { r = await gather(await routes[i](), i); } catch (e) { r = 'closed'; }"
           "  results[names[i]] = r; }"
           "  document.title = JSON.stringify(results); };"
           "</script></body></html>";
}

class WebRtcTest : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = folder_.Touch("rtc/routes.htm", RoutesPage(udp_.Port(), tcp_.Port()));
        folder_.Touch("rtc/frame.htm", "<html><body>frame</body></html>");
    }

    void ExpectClosed(QWebEngineView* view) {
        QJsonObject results;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                results = QJsonDocument::fromJson(view->title().toUtf8()).object();
                return !results.isEmpty();
            },
            60000))
            << view->title().toStdString();
        QTest::qWait(1000);
        for (const Route& route : kRoutes) {
            const std::string result =
                results.value(QString::fromStdString(route.name)).toString().toStdString();
            EXPECT_EQ(result, "closed") << route.name;
        }
        EXPECT_EQ(udp_.Datagrams(), 0);
        EXPECT_EQ(udp_.Connections(), 0);
        EXPECT_EQ(tcp_.Connections(), 0);
    }

    TLoopbackServer udp_;
    TLoopbackServer tcp_;
    testing_support::TTempFolder folder_;
    std::string page_;
};

TEST_F(WebRtcTest, APaneGathersNothingByAnyRoute) {
    vcl::TQtWebEngine pane;
    pane.View()->resize(400, 300);
    pane.View()->show();
    pane.Navigate(
        vcl::TNavigation{u"routes.htm", QUrl::fromLocalFile(QString::fromStdString(page_)), 0});
    ExpectClosed(pane.View());
}

TEST_F(WebRtcTest, ABrowserWindowGathersNothingByAnyRoute) {
    vcl::TBrowserWindow* window =
        vcl::OpenBrowserWindow(QUrl::fromLocalFile(QString::fromStdString(page_)));
    ASSERT_NE(window, nullptr);
    ExpectClosed(window->View());
    window->close();
}

} // namespace
