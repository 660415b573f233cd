// Local pages of different folders share nothing a page stores or sends: a page of b/ finds
// none of what a page of a/, shown in another window at the same time or in the same window
// before it, put in localStorage, sessionStorage, IndexedDB or the cache storage, hears
// nothing it sends on a BroadcastChannel, sees none of its locks and cannot join its shared
// workers; nor do their dedicated workers, which the engine gives the storage it takes from
// the pages. Local pages have no storage at all, also within their folder; a web page keeps
// its own. Each page reports in its title what it and its workers did and found.
#include "chm/chm_url.h"
#include "tests/chm/help_project.h"
#include "tests/engine/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/browser_window.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using testing_support::TTempFolder;

// Both pages run the same checks; the writer (a/) stores and sends "SECRET", the reader (b/)
// looks for it. Every check reports one word or the secret it found: "refused" when the
// engine took the feature away, "none" when it worked and held nothing of a/'s.
const char* const kChecks = R"(
const role = location.pathname.includes('/a/') ? 'writer' : 'reader';
const results = {};
const workerChecks = ['idb', 'cache', 'channel', 'locks', 'own'];
const workerKinds = ['fileworker', 'moduleworker', 'blobworker', 'frameworker', 'nestedworker'];
const names = ['local', 'idb', 'cache', 'channel', 'locks', 'worker', 'sharedfileworker',
  'frame', 'session'].concat(...workerKinds.map(k => workerChecks.map(c => k + '.' + c)));
function report(name, value) {
  results[name] = String(value).replace(/\s+/g, '_');
  if (names.every(n => n in results))
    document.title = names.map(n => n + '=' + results[n]).join(' ');
}
function guarded(name, f) {
  try { f(); } catch (e) { report(name, 'refused'); }
}
guarded('local', () => {
  if (role === 'writer') { localStorage.setItem('k', 'SECRET'); report('local', 'stored'); }
  else report('local', localStorage.getItem('k') || 'none');
});
guarded('session', () => {
  if (role === 'writer') { sessionStorage.setItem('k', 'SECRET'); report('session', 'stored'); }
  else report('session', sessionStorage.getItem('k') || 'none');
});
guarded('idb', () => {
  const open = indexedDB.open('db', 1);
  open.onupgradeneeded = () => {
    if (role === 'writer') open.result.createObjectStore('s');
    else { report('idb', 'none'); open.transaction.abort(); }
  };
  open.onerror = () => { if (!('idb' in results)) report('idb', 'refused'); };
  open.onsuccess = () => {
    const db = open.result;
    const t = db.transaction('s', role === 'writer' ? 'readwrite' : 'readonly');
    const store = t.objectStore('s');
    if (role === 'writer') { store.put('SECRET', 'k'); t.oncomplete = () => report('idb', 'stored'); }
    else { const get = store.get('k'); get.onsuccess = () => report('idb', get.result || 'none'); }
  };
});
guarded('cache', () => {
  const done = v => report('cache', v);
  if (role === 'writer') caches.open('SECRET').then(() => done('stored'), () => done('refused'));
  else caches.keys().then(k => done(k.join(',') || 'none'), () => done('refused'));
});
guarded('channel', () => {
  const channel = new BroadcastChannel('k');
  if (role === 'writer') {
    setInterval(() => channel.postMessage('SECRET'), 100);
    report('channel', 'sent');
  } else {
    channel.onmessage = e => report('channel', e.data);
    setTimeout(() => { if (!('channel' in results)) report('channel', 'none'); }, 2000);
  }
});
guarded('locks', () => {
  const done = v => report('locks', v);
  if (role === 'writer') { navigator.locks.request('SECRET', () => new Promise(() => {})); done('stored'); }
  else navigator.locks.query().then(s => done(s.held.map(l => l.name).join(',') || 'none'),
                                    () => done('refused'));
});
function joinWorker(name, url) {
  guarded(name, () => {
    const w = new SharedWorker(url, 'k');
    w.onerror = () => report(name, 'refused');
    w.port.onmessage = e => report(name, role === 'writer' ? 'stored' : e.data);
    w.port.postMessage(role === 'writer' ? 'SECRET' : '?');
  });
}
const keeper = 'let kept = "none"; onconnect = e => { const p = e.ports[0];' +
  ' p.onmessage = m => { if (m.data !== "?") kept = m.data; p.postMessage(kept); }; };';
joinWorker('worker', 'data:text/javascript,' + encodeURIComponent(keeper));
joinWorker('sharedfileworker', role === 'writer' ? 'keeper.js' : '../a/keeper.js');
// The same checks in the page's dedicated workers: one from a file of its folder (also as a
// module), one from a blob, one made through a frame's window, and one a worker starts.
function runWorker(kind, make) {
  const fail = why => workerChecks.forEach(c => report(kind + '.' + c, why));
  try {
    const w = make();
    w.onmessage = e => Object.keys(e.data).forEach(c => report(kind + '.' + c, e.data[c]));
    w.onerror = () => fail('failed');
    w.postMessage(role);
  } catch (e) { fail('refused'); }
}
const checksSource = document.getElementById('worker-checks').textContent;
const checksBlob = () => URL.createObjectURL(new Blob([checksSource], {type: 'text/javascript'}));
runWorker('fileworker', () => new Worker('checks.js'));
runWorker('moduleworker', () => new Worker('checks.js', {type: 'module'}));
runWorker('blobworker', () => new Worker(checksBlob()));
const blank = document.body.appendChild(document.createElement('iframe'));
runWorker('frameworker', () => new blank.contentWindow.Worker(checksBlob()));
runWorker('nestedworker', () => new Worker(URL.createObjectURL(new Blob([
  'const inner = new Worker(' + JSON.stringify(checksBlob()) + ');' +
  'inner.onmessage = e => postMessage(e.data); onmessage = e => inner.postMessage(e.data);'],
  {type: 'text/javascript'}))));
// A frame of the page's own folder stays readable: its folder shares one origin.
const frame = document.body.appendChild(document.createElement('iframe'));
frame.onload = () => { try { report('frame', frame.contentDocument.body.innerText); }
                       catch (e) { report('frame', 'unreadable'); } };
frame.src = 'own.htm';
)";

// What a dedicated worker checks: the same storage and channel, told its role by the page.
const char* const kWorkerChecks = R"(
onmessage = m => {
  const role = m.data;
  const results = {};
  const report = (name, value) => {
    results[name] = String(value).replace(/\s+/g, '_');
    if (Object.keys(results).length === 5) postMessage(results);
  };
  const guarded = (name, f) => { try { f(); } catch (e) { report(name, 'refused'); } };
  guarded('idb', () => {
    const open = indexedDB.open('wdb', 1);
    let reported = false;
    const once = v => { if (!reported) { reported = true; report('idb', v); } };
    open.onupgradeneeded = () => {
      if (role === 'writer') open.result.createObjectStore('s');
      else { once('none'); open.transaction.abort(); }
    };
    open.onerror = () => once('refused');
    open.onsuccess = () => {
      const t = open.result.transaction('s', role === 'writer' ? 'readwrite' : 'readonly');
      const store = t.objectStore('s');
      if (role === 'writer') { store.put('SECRET', 'k'); t.oncomplete = () => once('stored'); }
      else { const get = store.get('k'); get.onsuccess = () => once(get.result || 'none'); }
    };
  });
  guarded('cache', () => {
    if (role === 'writer') caches.open('WSECRET').then(() => report('cache', 'stored'),
                                                       () => report('cache', 'refused'));
    else caches.keys().then(k => report('cache', k.join(',') || 'none'),
                            () => report('cache', 'refused'));
  });
  guarded('channel', () => {
    const channel = new BroadcastChannel('w');
    if (role === 'writer') {
      setInterval(() => channel.postMessage('SECRET'), 100);
      report('channel', 'sent');
    } else {
      channel.onmessage = e => report('channel', e.data);
      setTimeout(() => { if (!('channel' in results)) report('channel', 'none'); }, 2000);
    }
  });
  // A file of the worker's folder, by a relative address, as a worker reads its own data.
  guarded('own', () => {
    const x = new XMLHttpRequest();
    x.open('GET', 'own.htm', false);
    x.send();
    report('own', x.responseText.replace(/<[^>]*>/g, ''));
  });
  guarded('locks', () => {
    if (role === 'writer') {
      navigator.locks.request('WSECRET', () => new Promise(() => {}));
      report('locks', 'stored');
    } else {
      navigator.locks.query().then(s => report('locks', s.held.map(l => l.name).join(',') || 'none'),
                                   () => report('locks', 'refused'));
    }
  });
};
)";

const char* const kKeeper =
    "let kept = 'none'; onconnect = e => { const p = e.ports[0];"
    " p.onmessage = m => { if (m.data !== '?') kept = m.data; p.postMessage(kept); }; };";

std::string Page() {
    return "<!DOCTYPE html><html><head><title>page</title></head><body>"
           "<script id=\"worker-checks\" type=\"text/plain\">" +
           std::string(kWorkerChecks) + "</script><script>" + std::string(kChecks) +
           "</script></body></html>";
}

// The checks a window's page reported, once all did.
std::map<std::string, std::string> Results(vcl::TBrowserWindow* window) {
    std::string title;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            title = window->View()->title().toStdString();
            return title.find("frame=") != std::string::npos;
        },
        20000));
    std::map<std::string, std::string> out;
    std::istringstream words(title);
    for (std::string word; words >> word;)
        if (const auto eq = word.find('='); eq != std::string::npos)
            out[word.substr(0, eq)] = word.substr(eq + 1);
    return out;
}

// The checks each page reports: those of the page, and five in each of its five workers.
constexpr size_t kCheckCount = 9 + 5 * 5;

// Loads a page into the window as the program does.
void Load(vcl::TBrowserWindow* window, const QUrl& url) {
    QSignalSpy loaded(window->View(), &QWebEngineView::loadFinished);
    window->View()->load(url);
    EXPECT_TRUE(loaded.wait(20000)) << url.toString().toStdString();
}

vcl::TBrowserWindow* Show(const QUrl& url) {
    vcl::TBrowserWindow* window = vcl::OpenBrowserWindow(QUrl());
    EXPECT_NE(window, nullptr);
    Load(window, url);
    return window;
}

TEST(StorageReach, APageFindsNothingAPageOfAnotherFolderStoredOrSent) {
    TTempFolder folder;
    for (const char* name : {"a", "b"}) {
        folder.Touch(std::string(name) + "/page.htm", Page());
        folder.Touch(std::string(name) + "/own.htm", "<html><body>OWN</body></html>");
        folder.Touch(std::string(name) + "/keeper.js", kKeeper);
        folder.Touch(std::string(name) + "/checks.js", kWorkerChecks);
    }
    const QUrl a = QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/a/page.htm"));
    const QUrl b = QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/b/page.htm"));
    for (const bool sameWindow : {false, true}) {
        SCOPED_TRACE(sameWindow ? "in the same window after it" : "in another window");
        vcl::TBrowserWindow* writer = Show(a);
        const auto wrote = Results(writer);
        ASSERT_EQ(wrote.size(), kCheckCount) << writer->View()->title().toStdString();
        vcl::TBrowserWindow* reader = writer;
        if (sameWindow)
            Load(reader, b);
        else
            reader = Show(b);
        const auto found = Results(reader);
        ASSERT_EQ(found.size(), kCheckCount) << reader->View()->title().toStdString();
        for (const auto& [check, value] : found) {
            SCOPED_TRACE(check + ": wrote " + wrote.at(check) + ", found " + value);
            EXPECT_EQ(value.find("SECRET"), std::string::npos);
        }
        // The pages and their workers still read their own folder, and every worker ran
        // (a module worker is refused as it is made).
        for (const auto* results : {&wrote, &found}) {
            EXPECT_EQ(results->at("frame"), "OWN");
            EXPECT_EQ(results->at("fileworker.own"), "OWN");
            for (const auto& [check, value] : *results)
                EXPECT_NE(value, "failed") << check;
        }
        writer->close();
        reader->close();
    }
}

// Help topics are local documents too, of one origin whatever their file's folder: a topic
// of a help file in b/ finds nothing a topic of the same file copied to a/ stored, in the
// same window after it or in another window.
TEST(StorageReach, AHelpTopicFindsNothingATopicOfAnotherFolderStored) {
    const auto& help = kelmora::chm::test::CompiledFixture();
    ASSERT_TRUE(help.error.isEmpty()) << help.error.toStdString();
    TTempFolder folder;
    QUrl topics[2];
    for (int i = 0; i < 2; ++i) {
        const QString copy = QString::fromStdString(folder.MakeFolder(i == 0 ? "a" : "b")) +
                             QStringLiteral("/help.chm");
        ASSERT_TRUE(QFile::copy(help.helpFile, copy));
        topics[i] = kelmora::chm::TopicUrl(copy, "/topics/start.htm");
    }
    auto run = [](vcl::TBrowserWindow* window, const char* script) {
        QString result;
        window->View()->page()->runJavaScript(QString::fromUtf8(script),
                                              [&](const QVariant& v) { result = v.toString(); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !result.isEmpty(); }, 10000));
        return result.toStdString();
    };
    const char* const store = "(() => { const out = [];"
                              " for (const s of ['localStorage', 'sessionStorage']) {"
                              "   try { window[s].setItem('k', 'SECRET'); out.push('stored'); }"
                              "   catch (e) { out.push(e.name); } }"
                              " return out.join(' '); })()";
    const char* const look = "(() => { const out = [];"
                             " for (const s of ['localStorage', 'sessionStorage']) {"
                             "   try { out.push(window[s].getItem('k') || 'none'); }"
                             "   catch (e) { out.push(e.name); } }"
                             " return out.join(' '); })()";
    for (const bool sameWindow : {false, true}) {
        SCOPED_TRACE(sameWindow ? "in the same window after it" : "in another window");
        vcl::TBrowserWindow* writer = Show(topics[0]);
        run(writer, store);
        vcl::TBrowserWindow* reader = writer;
        if (sameWindow)
            Load(reader, topics[1]);
        else
            reader = Show(topics[1]);
        EXPECT_EQ(run(reader, look).find("SECRET"), std::string::npos);
        writer->close();
        reader->close();
    }
}

TEST(StorageReach, AWebPageKeepsItsStorage) {
    TLoopbackServer server;
    vcl::TBrowserWindow* window = Show(QUrl(QString::fromStdString(server.Url("/page/green"))));
    QString kept;
    window->View()->page()->runJavaScript(
        "try { localStorage.setItem('k', 'kept'); localStorage.getItem('k'); }"
        " catch (e) { 'threw ' + e.name; }",
        [&](const QVariant& v) { kept = v.toString(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !kept.isEmpty(); }, 10000));
    EXPECT_EQ(kept.toStdString(), "kept");
    window->close();
}

} // namespace
