// A javascript: address that stays in its document's own window is still followed: links and
// forms without a target or aimed at _self, and frames in shadow trees given one as their
// address, also when the tree joins the page only later. (Those aimed at other windows are in
// the WebRTC route table, which shows they are not.) A javascript: address whose code ends in
// a string runs but leaves its window's document in place, and the page's other ways of running
// code or writing markup work as before.
#include "tests/engine/title_report.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/qtwebengine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

const char* const kPage =
    "<!DOCTYPE html><html><body><form id='plain' action='javascript:ran(\"form\")'>"
    "<button id='button'>send</button></form>"
    "<script>"
    "const found = []; window.ran = name => { found.push(name); };"
    "const pause = ms => new Promise(r => setTimeout(r, ms));"
    "const link = (href, target) => { const a = document.createElement('a'); a.href = href;"
    "  if (target !== null) a.target = target; return document.body.appendChild(a); };"
    "onload = async () => {"
    "  link('javascript:ran(\"link\")', null).click();"
    "  link(' JavaScript:ran(\"link to _SELF\")', '_SELF').click();"
    "  link('javascript:ran(\"link given a click event\")', null)"
    "    .dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}));"
    "  await pause(300);"
    "  document.getElementById('plain').submit(); await pause(300);"
    "  document.getElementById('plain').action = 'javascript:ran(\"button\")';"
    "  document.getElementById('button').click(); await pause(300);"
    "  const host = document.body.appendChild(document.createElement('div'));"
    "  const root = host.attachShadow({mode: 'closed'});"
    "  root.innerHTML = \"<a href='javascript:ran(&quot;link in a closed shadow root&quot;)'>"
    "a</a><iframe src='javascript:void parent.ran(&quot;frame in a closed shadow root&quot;)'>"
    "</iframe>\";"
    "  root.firstChild.click();"
    "  const later = document.createElement('div');"
    "  later.attachShadow({mode: 'open'}).innerHTML ="
    "    \"<iframe src='javascript:void parent.ran(&quot;frame of a tree joined later&quot;)'>"
    "</iframe>\";"
    "  await pause(100); document.body.appendChild(later); await pause(500);"
    "  document.title = 'followed ' + JSON.stringify(found); };"
    "</script></body></html>";

TEST(ScriptAddresses, ThoseThatStayInTheirWindowAreFollowed) {
    testing_support::TTempFolder folder;
    const std::string page = folder.Touch("addresses/page.htm", kPage);
    vcl::TQtWebEngine pane;
    pane.Window()->resize(400, 300);
    pane.Window()->show();
    pane.Navigate(
        vcl::TNavigation{u"page.htm", QUrl::fromLocalFile(QString::fromStdString(page)), 0});
    std::set<std::string> followed;
    for (const auto& name : testing_support::TitleReport([&] { return pane.View(); },
                                                         QStringLiteral("followed "), 60000)
                                .array())
        followed.insert(name.toString().toStdString());
    const std::set<std::string> expected = {"link",
                                            "link to _SELF",
                                            "link given a click event",
                                            "form",
                                            "button",
                                            "link in a closed shadow root",
                                            "frame in a closed shadow root",
                                            "frame of a tree joined later"};
    EXPECT_EQ(followed, expected);
}

// The parser's closed shadow root cannot be looked into, so its host is taken out before
// anything in it can follow an address; also in a page whose source names no frame, where a
// link in it could otherwise be clicked by the user.
TEST(ScriptAddresses, AParsedClosedShadowRootIsTakenOut) {
    testing_support::TTempFolder folder;
    const std::string page = folder.Touch(
        "addresses/declared.htm",
        "<!DOCTYPE html><html><body><div id='closed'><template shadowroot='closed'>"
        "<a target='elsewhere' href='javascript:void 0'>a</a></template></div>"
        "<div id='open'><template shadowroot='open'><p>p</p></template></div><script>"
        "document.title = 'declared ' + (document.getElementById('closed') ? 'kept' : 'gone') +"
        " ' ' + (document.getElementById('open').shadowRoot ? 'kept' : 'gone');</script>");
    vcl::TQtWebEngine pane;
    pane.Window()->resize(400, 300);
    pane.Window()->show();
    pane.Navigate(
        vcl::TNavigation{u"declared.htm", QUrl::fromLocalFile(QString::fromStdString(page)), 0});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pane.View()->title().startsWith(QStringLiteral("declared ")); }, 60000))
        << pane.View()->title().toStdString();
    EXPECT_EQ(pane.View()->title().toStdString(), "declared gone kept");
}

// Each check runs in the page and passes when it leaves `true` in `results[name]`.
const char* const kSinksPage =
    "<!DOCTYPE html><html><body><p id='mark'>kept</p><script>"
    "const results = {}; window.ran = name => { results[name] = true; };"
    "const pause = ms => new Promise(r => setTimeout(r, ms));"
    "const check = (name, f) => { try { results[name] = f(); } catch (e) { results[name] = "
    "String(e); } };"
    "onload = async () => {"
    "  const d = document.body.appendChild(document.createElement('div'));"
    "  check('innerHTML', () => { d.innerHTML = '<b>x</b>'; return d.firstChild.tagName === 'B'; "
    "});"
    "  check('insertAdjacentHTML', () => { d.insertAdjacentHTML('beforeend', '<i>y</i>');"
    "    return d.lastChild.tagName === 'I'; });"
    "  check('DOMParser', () => new DOMParser().parseFromString('<p>z', "
    "'text/html').body.textContent"
    "    === 'z');"
    "  check('eval', () => eval('1 + 1') === 2);"
    "  check('Function', () => new Function('return 3')() === 3);"
    "  check('own default policy', () => !!trustedTypes.createPolicy('default', {}));"
    "  check('named policy', () => trustedTypes.createPolicy('mine', {createHTML: s => s})"
    "    .createHTML('<p>') + '' === '<p>');"
    "  setTimeout('ran(\"setTimeout\")', 0);"
    "  const t = document.createElement('script'); t.textContent = 'ran(\"script text\")';"
    "  document.body.appendChild(t);"
    "  const s = document.createElement('script'); s.src = 'data:text/javascript,ran(\"script "
    "src\")';"
    "  document.body.appendChild(s);"
    "  const f = document.body.appendChild(document.createElement('iframe'));"
    "  check('document.write', () => { f.contentDocument.write('<p>w</p>');"
    "    return f.contentDocument.body.textContent === 'w'; });"
    "  const a = document.body.appendChild(document.createElement('a'));"
    "  a.href = \"javascript:ran('string result'), '<p>replaced'\"; a.click();"
    "  await pause(500);"
    "  results['document kept'] = top.document.getElementById('mark') !== null;"
    "  top.document.title = 'checked ' + JSON.stringify(results); };"
    "</script></body></html>";

TEST(ScriptAddresses, AStringResultLeavesItsDocumentAndOtherCodeStillRuns) {
    testing_support::TTempFolder folder;
    const std::string page = folder.Touch("sinks/page.htm", kSinksPage);
    vcl::TQtWebEngine pane;
    pane.Navigate(
        vcl::TNavigation{u"page.htm", QUrl::fromLocalFile(QString::fromStdString(page)), 0});
    const QJsonObject results =
        testing_support::TitleReport([&] { return pane.View(); }, QStringLiteral("checked "), 60000)
            .object();
    for (const char* name : {"innerHTML", "insertAdjacentHTML", "DOMParser", "eval", "Function",
                             "own default policy", "named policy", "setTimeout", "script text",
                             "script src", "document.write", "string result", "document kept"})
        EXPECT_EQ(results.value(QLatin1String(name)), QJsonValue(true)) << name;
}

} // namespace
