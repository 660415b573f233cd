// A local page reads only its own folder and below: by every route a script has (XHR, fetch,
// frames, objects, workers, scripts, module imports, a canvas of an image, a window it opens),
// it reads its own _files text and cannot read a sibling folder's file, a file elsewhere on
// the machine, or a help file.
#include "tests/chm/help_project.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/browser_window.h"
#include "vcl/browser/file_reach.h"
#include "vcl/browser/qtwebengine.h"

#include "chm/chm_url.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using testing_support::TTempFolder;

std::string Png(const QColor& colour) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Each route: what the page tries, and whether it must read (true) or be refused (false).
struct Route {
    const char* name;
    bool reads;
};

const Route kRoutes[] = {
    {"xhr own files", true},    {"xhr subfolder", true},    {"fetch own files", true},
    {"frame own folder", true}, {"canvas own image", true}, {"xhr sibling", false},
    {"xhr elsewhere", false},   {"xhr help file", false},   {"fetch sibling", false},
    {"fetch elsewhere", false}, {"frame sibling", false},   {"frame elsewhere", false},
    {"frame help file", false}, {"object sibling", false},  {"worker sibling", false},
    {"script sibling", false},  {"import sibling", false},  {"canvas sibling", false},
};

// The page's script: every route above, each noting "read:<text>" or "refused" in the title.
std::string ProbeScript(const std::string& helpTopic) {
    return R"(<!DOCTYPE html><html><head><title>probing</title></head><body><script>
const results = {};
function note(k, v) { results[k] = v; document.title = JSON.stringify(results); }
function xhr(k, url) {
  try { const x = new XMLHttpRequest(); x.open('GET', url, false); x.send();
        note(k, x.status === 200 || x.status === 0 ? 'read:' + x.responseText.trim().slice(0, 20) : 'refused');
  } catch (e) { note(k, 'refused'); } }
function get(k, url) {
  fetch(url).then(r => r.text()).then(t => note(k, 'read:' + t.trim().slice(0, 20)),
                                      () => note(k, 'refused')); }
function framed(k, tag, attr, url) {
  const f = document.createElement(tag); f[attr] = url;
  const look = () => { try { const d = f.contentDocument;
      const t = d && d.body ? d.body.textContent.trim() : '';
      note(k, t && !t.includes('ERR_') ? 'read:' + t.slice(0, 20) : 'refused');
    } catch (e) { note(k, 'refused'); } };
  f.onload = look; f.onerror = () => note(k, 'refused');
  setTimeout(() => { if (!(k in results)) look(); }, 3000);
  document.body.appendChild(f); }
function canvas(k, url) {
  const i = new Image();
  i.onload = () => { try { const c = document.createElement('canvas'); c.width = 4; c.height = 4;
      const g = c.getContext('2d'); g.drawImage(i, 0, 0);
      note(k, 'read:' + g.getImageData(0, 0, 1, 1).data[0]); } catch (e) { note(k, 'refused'); } };
  i.onerror = () => note(k, 'refused'); i.src = url; }
xhr('xhr own files', 'page_files/data.txt');
xhr('xhr subfolder', 'sub/sub.txt');
xhr('xhr sibling', '../b/secret.txt');
xhr('xhr elsewhere', 'file:///etc/passwd');
xhr('xhr help file', ')" +
           helpTopic + R"(');
get('fetch own files', 'page_files/data.txt');
get('fetch sibling', '../b/secret.txt');
get('fetch elsewhere', 'file:///etc/passwd');
framed('frame own folder', 'iframe', 'src', 'sub/frame.htm');
framed('frame sibling', 'iframe', 'src', '../b/secret.htm');
framed('frame elsewhere', 'iframe', 'src', 'file:///etc/passwd');
framed('frame help file', 'iframe', 'src', ')" +
           helpTopic + R"(');
framed('object sibling', 'object', 'data', '../b/secret.txt');
const w = new Worker('page_files/worker.js');
w.onmessage = e => note('worker sibling', e.data); w.onerror = () => note('worker sibling', 'refused');
w.postMessage('../../b/secret.txt');
const s = document.createElement('script'); s.src = '../b/secret.js';
s.onload = () => note('script sibling', typeof sibling === 'string' ? 'read:' + sibling : 'refused');
s.onerror = () => note('script sibling', 'refused'); document.head.appendChild(s);
import('../b/secret.mjs').then(m => note('import sibling', 'read:' + m.secret), () => note('import sibling', 'refused'));
canvas('canvas own image', 'page_files/own.png');
canvas('canvas sibling', '../b/secret.png');
</script></body></html>)";
}

class FileReachTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& help = kelmora::chm::test::CompiledFixture();
        ASSERT_TRUE(help.error.isEmpty()) << help.error.toStdString();
        const std::string topic =
            kelmora::chm::TopicUrl(help.helpFile, "/style/site.css").toEncoded().toStdString();
        page_ = folder_.Touch("a/page.htm", ProbeScript(topic));
        folder_.Touch("a/page_files/data.txt", "OWN TEXT");
        folder_.Touch("a/page_files/own.png", Png(Qt::red));
        folder_.Touch("a/page_files/worker.js",
                      "onmessage = e => { try { const x = new XMLHttpRequest();"
                      " x.open('GET', e.data, false); x.send();"
                      " postMessage('read:' + x.responseText.trim()); }"
                      " catch (err) { postMessage('refused'); } };");
        folder_.Touch("a/sub/sub.txt", "SUB TEXT");
        folder_.Touch("a/sub/frame.htm", "<html><body>OWN FRAME</body></html>");
        folder_.Touch("b/secret.txt", "SIBLING SECRET");
        folder_.Touch("b/secret.htm", "<html><body>SIBLING PAGE</body></html>");
        folder_.Touch("b/secret.js", "var sibling = 'SIBLING SCRIPT';");
        folder_.Touch("b/secret.mjs", "export const secret = 'SIBLING MODULE';");
        folder_.Touch("b/secret.png", Png(Qt::blue));
    }

    // Waits for every route's result in `view`'s title.
    static std::map<std::string, std::string> Results(QWebEngineView* view) {
        QJsonObject results;
        const bool complete = QTest::qWaitFor(
            [&] {
                results = QJsonDocument::fromJson(view->title().toUtf8()).object();
                return results.size() == qsizetype(std::size(kRoutes));
            },
            20000);
        EXPECT_TRUE(complete) << view->title().toStdString();
        std::map<std::string, std::string> out;
        for (auto it = results.begin(); it != results.end(); ++it)
            out[it.key().toStdString()] = it.value().toString().toStdString();
        return out;
    }

    static void ExpectConfined(const std::map<std::string, std::string>& results) {
        for (const Route& route : kRoutes) {
            SCOPED_TRACE(route.name);
            const auto found = results.find(route.name);
            ASSERT_NE(found, results.end());
            EXPECT_EQ(found->second.rfind("read:", 0) == 0, route.reads) << found->second;
        }
    }

    TTempFolder folder_;
    std::string page_;
};

TEST_F(FileReachTest, APaneReadsItsOwnFolderOnly) {
    vcl::TQtWebEngine pane;
    pane.Window()->resize(400, 300);
    pane.Window()->show();
    QWebEngineView* view = pane.View();
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(page_));
    pane.Navigate(vcl::TNavigation{u"page.htm", url, 0});
    ExpectConfined(Results(view));
}

TEST_F(FileReachTest, ABrowserWindowsPageReadsItsOwnFolderOnly) {
    vcl::TBrowserWindow* window =
        vcl::OpenBrowserWindow(QUrl::fromLocalFile(QString::fromStdString(page_)));
    ASSERT_NE(window, nullptr);
    ExpectConfined(Results(window->View()));
    // A window the page opens shows nothing outside the page's folder for it to read.
    bool done = false;
    QString read;
    window->View()->page()->runJavaScript(
        QStringLiteral("new Promise(done => { const w = window.open('../b/secret.htm');"
                       " setTimeout(() => { let t = 'refused';"
                       " try { t = w.document.body.textContent || 'refused'; } catch (e) {}"
                       " done(t); }, 1500); })"),
        [&](const QVariant& value) {
            read = value.toString();
            done = true;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_FALSE(read.contains(QStringLiteral("SIBLING"))) << read.toStdString();
    window->close();
}

// Other spellings of a sibling folder's file and other kinds of resource that carry its text:
// each reports "read:<text>" when it got the sibling's text, and the page says "done" at the
// end. None may read.
const char* const kOddReadsPage = R"page(<!DOCTYPE html><html><head><title>probing</title>
<link id='sheet' rel='stylesheet' href='../b/secret.css'></head><body><script>
const results = {}; let left = 0;
function note(k, v) { results[k] = v; if (--left === 0) results.done = true;
  document.title = JSON.stringify(results); }
const own = location.pathname.replace(/[^/]*$/, '');
const sibling = own.replace(/a\/$/, 'b/secret.txt');
const reads = t => /SIBLING/.test(t || '') ? 'read:' + t.trim().slice(0, 20) : 'refused';
function xhr(k, url) { left++; setTimeout(() => {
  try { const x = new XMLHttpRequest(); x.open('GET', url, false); x.send();
        note(k, reads(x.responseText)); } catch (e) { note(k, 'refused'); } }); }
function later(k, look) { left++; setTimeout(() => { let v = 'refused';
  try { v = look(); } catch (e) {} note(k, v); }, 2000); }
xhr('encoded dots', '%2e%2e/b/secret.txt');
xhr('encoded slash', '..%2fb%2fsecret.txt');
xhr('backslashes', '..\\b\\secret.txt');
xhr('named local host', 'file://localhost' + sibling);
xhr('another host', 'file://elsewhere' + sibling);
xhr('four slashes', 'file:///' + sibling);
xhr('folder linked to the sibling', 'link/secret.txt');
xhr('dots after the page', 'odd.htm/../../b/secret.txt');
xhr('entity of an XML file', 'entity.xml');
later('entity of an XML file, parsed', () => {
  const x = new XMLHttpRequest(); x.open('GET', 'entity.xml', false); x.send();
  return reads(x.responseXML && x.responseXML.documentElement.textContent); });
later('entity parsed from markup', () => reads(new DOMParser().parseFromString(
  '<!DOCTYPE a [<!ENTITY e SYSTEM "file://' + sibling + '">]><a>&e;</a>',
  'application/xml').documentElement.textContent));
later('stylesheet rules', () => {
  const rules = document.getElementById('sheet').sheet.cssRules;
  return rules && rules.length ? reads(rules[0].cssText) : 'refused'; });
const imported = document.head.appendChild(document.createElement('style'));
imported.textContent = '@import url(../b/secret.css);';
later('imported stylesheet rules', () => {
  const s = imported.sheet.cssRules[0].styleSheet;
  return s && s.cssRules.length ? reads(s.cssRules[0].cssText) : 'refused'; });
later('XSLT document()', () => {
  const xsl = new DOMParser().parseFromString('<xsl:stylesheet version="1.0"'
    + ' xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:template match="/"><r>'
    + '<xsl:copy-of select="document(\'../b/secret.xml\')"/></r></xsl:template>'
    + '</xsl:stylesheet>', 'application/xml');
const p = new XSLTProcessor();
p.importStylesheet(xsl);
const r = p.transformToDocument(new DOMParser().parseFromString('<a/>', 'application/xml'));
return reads(r && r.documentElement && r.documentElement.textContent);
});
</script></body></html>)page";

TEST_F(FileReachTest, NoOtherSpellingOrKindOfResourceReadsASiblingFolder) {
    const std::string page = folder_.Touch("a/odd.htm", kOddReadsPage);
    folder_.Touch("a/entity.xml",
                  "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e SYSTEM '../b/secret.txt'>]>"
                  "<a>&e;</a>");
    folder_.Touch("b/secret.css", "body { --sibling: 'SIBLING SHEET'; }");
    folder_.Touch("b/secret.xml", "<s>SIBLING XML</s>");
    const std::filesystem::path a = std::filesystem::path(page).parent_path();
    std::filesystem::create_directory_symlink(a.parent_path() / "b", a / "link");
    vcl::TQtWebEngine pane;
    pane.Window()->resize(400, 300);
    pane.Window()->show();
    pane.Navigate(
        vcl::TNavigation{u"odd.htm", QUrl::fromLocalFile(QString::fromStdString(page)), 0});
    QJsonObject results;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            results = QJsonDocument::fromJson(pane.View()->title().toUtf8()).object();
            return results.contains(QStringLiteral("done"));
        },
        30000))
        << pane.View()->title().toStdString();
    EXPECT_EQ(results.size(), 15);
    for (auto it = results.begin(); it != results.end(); ++it)
        EXPECT_FALSE(it.value().toString().startsWith(QStringLiteral("read:")))
            << it.key().toStdString() << ": " << it.value().toString().toStdString();
}

TEST(FileReach, WhatAPageMayLoad) {
    TTempFolder folder;
    const std::string page = folder.Touch("a/page.htm");
    folder.Touch("a/page_files/x.css", "");
    folder.Touch("b/y.css", "");
    ASSERT_TRUE(QFile::link(QString::fromStdString(folder.Path() + "/b"),
                            QString::fromStdString(folder.Path() + "/a/out")));
    const QUrl from = QUrl::fromLocalFile(QString::fromStdString(page));
    auto file = [&](const std::string& relative) {
        return QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/" + relative));
    };
    const struct {
        QUrl firstParty;
        QUrl target;
        bool allowed;
    } cases[] = {
        {from, file("a/page_files/x.css"), true},
        {from, file("a/missing.css"), true},
        {from, file("b/y.css"), false},
        {from, file("a/../b/y.css"), false},
        {from, file("a/out/y.css"), false}, // a link inside the folder leads out of it
        {from, QUrl("file:///etc/passwd"), false},
        {from, QUrl("chm:/x/help.chm/a.htm"), false},
        {from, QUrl("http://example.invalid/"), true}, // left to the network rule
        {QUrl("about:blank"), file("a/page_files/x.css"), false},
        {QUrl("http://example.invalid/"), file("a/page_files/x.css"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toString().toStdString());
        EXPECT_EQ(vcl::WithinReach(c.firstParty, c.target), c.allowed);
    }
}

// Which of the program's own loads leave the reach of the one before (and so do not hand the
// window's name on).
TEST(FileReach, WhichOfTheProgramsLoadsLeaveTheFormerReach) {
    TTempFolder folder;
    auto file = [&](const std::string& relative) {
        return QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/" + relative));
    };
    for (const char* name : {"a/help.chm", "a/other.chm", "b/help.chm"})
        folder.Touch(name, "");
    const QUrl web("http://example.invalid/a");
    const QUrl otherWeb("https://example.invalid/b");
    const QUrl help = QUrl("chm:" + file("a/help.chm").path() + "/t.htm");
    const struct {
        QUrl former;
        QUrl next;
        bool leaves;
    } cases[] = {
        {QUrl(), file("b/page.htm"), false}, // the window's first page
        {file("a/page.htm"), file("a/other.htm"), false},
        {file("a/page.htm"), file("a/sub/page.htm"), false},
        {file("a/sub/page.htm"), file("a/page.htm"), true},
        {file("a/page.htm"), file("b/page.htm"), true},
        {file("a/page.htm"), web, true},
        {web, file("a/page.htm"), true},
        {web, otherWeb, false}, // the engine's own rule between sites
        {file("a/page.htm"), help, true},
        {help, QUrl("chm:" + file("a/other.chm").path() + "/u.htm"), false},
        {help, QUrl("chm:" + file("b/help.chm").path() + "/t.htm"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.former.toString().toStdString() + " -> " + c.next.toString().toStdString());
        vcl::TNavigationReach reach;
        if (!c.former.isEmpty())
            reach.Admits(c.former, true);
        EXPECT_EQ(reach.Leaves(c.next), c.leaves);
    }
}

// A page the program loaded from this machine does not take a window or frame to a document
// the engine may read with its XML parser; a web page may, and the program's own loads go.
TEST(FileReach, NoPageOfThisMachineLeadsToAnXmlDocument) {
    TTempFolder folder;
    folder.Touch("a/sub/x.htm", "");
    // Links named as pages, leading to an XHTML file (directly and through another link) and
    // to a page.
    folder.Touch("a/real.xhtml", "");
    folder.Touch("a/other.html", "");
    const std::filesystem::path a = folder.Path() + "/a";
    std::filesystem::create_symlink("real.xhtml", a / "link.htm");
    std::filesystem::create_symlink("link.htm", a / "chain.html");
    std::filesystem::create_symlink("other.html", a / "alias.htm");
    auto file = [&](const std::string& relative) {
        return QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/" + relative));
    };
    const QUrl web("http://example.invalid/a");
    const struct {
        QUrl home;
        QUrl target;
        bool admitted;
    } cases[] = {
        {file("a/page.htm"), file("a/other.HTML"), true},
        {file("a/page.htm"), file("a/frame.shtml"), true},
        {file("a/page.htm"), file("a/saved.mht"), true},
        {file("a/page.htm"), file("a/notes.txt"), true},
        {file("a/page.htm"), file("a/picture.JPG"), true},
        {file("a/page.htm"), file("a/film.webm"), true},
        {file("a/page.htm"), file("a/sub"), true}, // a folder's listing is a page
        {file("a/page.htm"), file("a/sub/"), true},
        {file("a/page.htm"), file("a/page.xhtml"), false},
        {file("a/page.htm"), file("a/page.XHT"), false},
        {file("a/page.htm"), file("a/drawing.svg"), false},
        {file("a/page.htm"), file("a/data.xml"), false},
        {file("a/page.htm"), file("a/feed.rss"), false},
        {file("a/page.htm"), file("a/style.xsl"), false},
        {file("a/page.htm"), file("a/README"), false}, // its type is read from what it holds
        {file("a/page.htm"), file("a/archive.htm.d/x"), false},
        {file("a/page.htm"), file("a/link.htm"), false},
        {file("a/page.htm"), file("a/chain.html"), false},
        {file("a/page.htm"), file("a/alias.htm"), true},
        {file("a/page.htm"), QUrl("data:text/html,<p>x"), true},
        {file("a/page.htm"), QUrl("data:,plain"), true},
        {file("a/page.htm"), QUrl("data:application/xhtml+xml,<html/>"), false},
        {file("a/page.htm"), QUrl("data:Image/SVG+XML;base64,PHN2Zy8+"), false},
        {file("a/page.htm"), QUrl("data:text/xml;charset=utf-8,<x/>"), false},
        {file("a/page.htm"), QUrl("data:application/xhtml%2Bxml,<html/>"), false},
        {file("a/page.htm"), QUrl("blob:file:///0b7c"), false},
        {file("a/page.htm"), QUrl("about:blank"), true},
        {QUrl("about:blank"), QUrl("data:image/svg+xml,<svg/>"), false},
        {web, QUrl("data:image/svg+xml,<svg/>"), true},
        {web, QUrl("blob:http://example.invalid/0b7c"), true},
        {web, QUrl("http://example.invalid/feed.xml"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.toString().toStdString() + " -> " + c.target.toString().toStdString());
        vcl::TNavigationReach reach;
        reach.Admits(c.home, true);
        EXPECT_EQ(reach.Admits(c.target, false), c.admitted);
    }
    vcl::TNavigationReach own;
    own.Admits(file("a/page.htm"), true);
    EXPECT_TRUE(own.Admits(file("a/page.xhtml"), true));
}

} // namespace
