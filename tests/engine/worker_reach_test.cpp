// A local page's workers reach no server either: workers made from data: and blob: addresses
// (a data: worker's origin is opaque, so the engine's own check for local pages does not
// hold it; the request guard does), shared and nested workers, module workers, in a pane and
// in a browser window. A shared worker made from a blob: address belongs to no page, and the
// engine showed its WebSocket handshake to no request check: the engine runs no shared worker.
#include "tests/engine/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/browser_window.h"
#include "vcl/browser/qtwebengine.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using testing_support::TTempFolder;

// The body of a worker that tries every way out to the server at `u`; it tells the page it
// ran.
std::string WorkerBody(const std::string& u, const std::string& route) {
    const std::string ws = "ws" + u.substr(4);
    return "postMessage('ran');"
           "fetch('" +
           u + "/" + route +
           "-fetch').catch(() => {});"
           "try { const x = new XMLHttpRequest(); x.open('GET', '" +
           u + "/" + route +
           "-xhr'); x.send(); } catch (e) {}"
           "try { new WebSocket('" +
           ws + "/" + route +
           "-ws'); } catch (e) {}"
           "try { new EventSource('" +
           u + "/" + route +
           "-events'); } catch (e) {}"
           "try { importScripts('" +
           u + "/" + route +
           "-import'); } catch (e) {}"
           "try { navigator.sendBeacon('" +
           u + "/" + route + "-beacon', 'x'); } catch (e) {}";
}

// A shared worker has no postMessage of its own: it answers through the port of the page
// that connects, and then tries the same ways out.
std::string SharedWorkerBody(const std::string& u, const std::string& route) {
    return "onconnect = e => e.ports[0].postMessage('ran'); self.postMessage = () => {};" +
           WorkerBody(u, route);
}

std::string DataUrl(const std::string& body) {
    return "data:text/javascript," +
           QUrl::toPercentEncoding(QString::fromStdString(body)).toStdString();
}

// A page that starts one worker of each kind and writes into its title how many said they
// ran.
std::string WorkersPage(const std::string& u) {
    const std::string data = DataUrl(WorkerBody(u, "data"));
    const std::string nested = DataUrl("new Worker('" + DataUrl(WorkerBody(u, "nested")) +
                                       "').onmessage = e => postMessage(e.data);");
    const std::string module =
        DataUrl("import '" + u + "/module-import';" + WorkerBody(u, "module"));
    return "<!DOCTYPE html><html><head><title>starting</title></head><body><script>"
           "const ran = [];"
           "const seen = k => () => { ran.push(k); document.title = 'ran ' + ran.sort().join(' '); "
           "};"
           "const start = (k, make) => { try { const w = make(); (w.port || w).onmessage = seen(k);"
           " w.onerror = seen(k + '-error'); if (w.port) w.port.start(); } catch (e) { seen(k + "
           "'-refused')(); } };"
           "start('data', () => new Worker('" +
           data +
           "'));"
           "start('nested', () => new Worker('" +
           nested +
           "'));"
           "start('module', () => new Worker('" +
           module +
           "', {type: 'module'}));"
           "start('blob', () => new Worker(URL.createObjectURL(new Blob([" +
           "decodeURIComponent('" +
           QUrl::toPercentEncoding(QString::fromStdString(WorkerBody(u, "blob"))).toStdString() +
           "')], {type: 'text/javascript'}))));"
           "start('shared', () => new SharedWorker('" +
           DataUrl(SharedWorkerBody(u, "shared")) +
           "'));"
           "start('blobshared', () => new SharedWorker(URL.createObjectURL(new Blob([" +
           "decodeURIComponent('" +
           QUrl::toPercentEncoding(QString::fromStdString(SharedWorkerBody(u, "blobshared")))
               .toStdString() +
           "')], {type: 'text/javascript'}))));"
           "start('own', () => new Worker('own.js'));"
           "</script></body></html>";
}

TEST(WorkerReach, NoWorkerOfALocalPageReachesAServer) {
    TLoopbackServer server;
    TTempFolder folder;
    const std::string u = server.Url("");
    const std::string page = folder.Touch("a/workers.htm", WorkersPage(u));
    folder.Touch("a/own.js", WorkerBody(u, "own"));
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));

    // A pane and a browser window load the page. A pane may show its page in a fresh view
    // meanwhile: its view is asked for each time.
    vcl::TQtWebEngine pane;
    pane.Window()->resize(200, 150);
    pane.Window()->show();
    pane.Navigate(vcl::TNavigation{u"", url, 0});
    QWebEngineView* window = vcl::OpenBrowserWindow(url)->View();
    const std::function<QWebEngineView*()> views[] = {[&pane] { return pane.View(); },
                                                      [window] { return window; }};
    // Each page hears from its seven workers, or from the engine that refused one.
    auto heard = [](const std::function<QWebEngineView*()>& view) {
        return view()->title().split(u' ').mid(1);
    };
    for (const auto& view : views) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard(view).size() == 7; }, 30000))
            << view()->title().toStdString();
        std::set<std::string> kinds;
        for (const QString& kind : heard(view))
            kinds.insert(kind.section(u'-', 0, 0).toStdString());
        EXPECT_EQ(kinds, (std::set<std::string>{"blob", "blobshared", "data", "module", "nested",
                                                "own", "shared"}));
    }
    // What the workers started has a moment to reach the server.
    QTest::qWait(1500);
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{});

    // A worker of a web page reaches its server: the probe sees a worker's request.
    QSignalSpy loaded(window, &QWebEngineView::loadFinished);
    window->load(QUrl(QString::fromStdString(server.Url("/page/blue"))));
    ASSERT_TRUE(loaded.wait(20000));
    window->page()->runJavaScript(QString::fromStdString(
        "new Worker(URL.createObjectURL(new Blob([\"fetch('" + u + "/control')\"])));"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& r = server.Requests();
            return std::find(r.begin(), r.end(), "GET /control") != r.end();
        },
        20000));

    window->window()->close();
}

// A local page that sends its window to a web address gets an error page of that address
// (the engine keeps local pages off the web), and the requests of the workers it leaves
// running then name that address as their first party: they still reach no server.
TEST(WorkerReach, AWorkerOutlivingItsLocalPageReachesNoServer) {
    TLoopbackServer server;
    TTempFolder folder;
    const std::string u = server.Url("");
    const std::string loop = "setInterval(() => fetch('" + u + "/loop').catch(() => {}), 20);";
    const std::string script = "new Worker('" + DataUrl(loop) + "');" + "try { new SharedWorker('" +
                               DataUrl("onconnect = () => {};" + loop) + "'); } catch (e) {}" +
                               "setTimeout(() => location = '" + u + "/page/blue', 500);";
    const std::string page = folder.Touch("a/leaving.htm", "<!DOCTYPE html><html><body><script>" +
                                                               script + "</script></body></html>");
    QWebEngineView* window =
        vcl::OpenBrowserWindow(QUrl::fromLocalFile(QString::fromStdString(page)))->View();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->url().path() == u"/page/blue" && !window->page()->isLoading(); },
        20000));
    QTest::qWait(1500);
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{});
    window->window()->close();
}

} // namespace
