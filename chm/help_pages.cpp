#include "chm/help_pages.h"

#include "chm/chm_content.h"

#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace kelmora::chm {
namespace {

QByteArray Nonce() {
    return QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

QByteArray Escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// `data` as JSON that cannot end the script element holding it ('<' only occurs in strings).
QByteArray ScriptData(const QJsonObject& data) {
    QByteArray json = QJsonDocument(data).toJson(QJsonDocument::Compact);
    json.replace("<", "\\u003c");
    return json;
}

constexpr char kViewerStyle[] = R"(
html, body { margin: 0; height: 100%; overflow: hidden; background: #a0a0a0; }
iframe { position: absolute; top: 0; height: 100%; border: 0; background: #fff; }
#panel { left: 0; width: 260px; }
#topic { left: 261px; width: calc(100% - 261px); }
)";

constexpr char kViewerScript[] = R"(
'use strict';
const panel = document.getElementById('panel');
const topic = document.getElementById('topic');
if (window !== window.top) {
    location.replace(topic.getAttribute('src'));
}
const fileTitle = document.title;
const panelAddress = panel.getAttribute('src');
function shown() {
    try { return topic.contentWindow.location.href; } catch (e) { return ''; }
}
function tellPanel() {
    panel.contentWindow.postMessage({ shown: shown() }, '*');
}
function decoded(address) {
    try { return decodeURIComponent(address); } catch (e) { return address; }
}
const ownFile = decoded(panel.dataset.file) + '/';
// A viewer opened on another file's topic carries the topic's fragment in its own address.
if (location.hash) {
    topic.src = topic.getAttribute('src').split('#')[0] + location.hash;
}
// A topic of another help file that could be read brings that file's viewer.
function otherFilesTopic() {
    const address = shown();
    try {
        if (!address.startsWith('chm:') || decoded(address).startsWith(ownFile) ||
            topic.contentDocument.querySelector('meta[name=kelmora-help-error]')) return '';
    } catch (e) { return ''; }
    const url = new URL(address);
    url.search = '?viewer';
    return url.href;
}
// Esc stops a search that is still reading the file, wherever the keyboard is in the viewer.
function stopOnEscape(event) {
    if (event.key === 'Escape') panel.contentWindow.postMessage({ stop: true }, '*');
}
document.addEventListener('keydown', stopOnEscape);
topic.addEventListener('load', () => {
    try { topic.contentDocument.addEventListener('keydown', stopOnEscape); } catch (e) { }
    const other = otherFilesTopic();
    if (other) {
        location.replace(other);
        return;
    }
    let title = '';
    try { title = topic.contentDocument.title; } catch (e) { }
    document.title = title || fileTitle;
    tellPanel();
});
panel.addEventListener('load', tellPanel);
window.addEventListener('message', (event) => {
    // Our page about a link to the web has an origin of its own; it tells its title.
    if (event.source === topic.contentWindow && event.origin.startsWith('chm-web:') &&
        event.data && typeof event.data.title === 'string') {
        document.title = event.data.title || fileTitle;
        return;
    }
    if (event.source !== panel.contentWindow || !event.data) {
        return;
    }
    const address = event.data.show;
    if (typeof address === 'string' && address.startsWith('chm:')) {
        // By its location, which our page about a web link (an origin of its own) lets its
        // parent set too: a frame given a new address by its element is made anew by the
        // page guard, and its place in the history would go with it.
        try { topic.contentWindow.location.href = address; } catch (e) { topic.src = address; }
    }
    // The panel's frame may not load pages of the scheme itself; its searches load here.
    // A search replaces the panel's page, so that back and forward go through the topics.
    const words = event.data.search;
    if (typeof words === 'string') {
        panel.contentWindow.location.replace(panelAddress + '=search&q=' + encodeURIComponent(words));
    }
    if (event.data.step === -1) history.back();
    if (event.data.step === 1) history.forward();
});
)";

constexpr char kPanelStyle[] = R"(
html, body { margin: 0; height: 100%; }
body { font: 13px/20px sans-serif; display: flex; flex-direction: column; overflow: hidden; }
#tabs { display: flex; border-bottom: 1px solid #a0a0a0; background: #ececec; flex: none; }
#tabs button { flex: 1; font: inherit; height: 28px; border: 0; background: transparent;
               white-space: nowrap; padding: 0 2px; }
#tabs button.active { background: #fff; font-weight: bold; }
#tabs button.step { flex: none; width: 24px; }
section { display: none; flex: 1; flex-direction: column; min-height: 0; }
section.active { display: flex; }
.tools { flex: none; padding: 4px; display: flex; gap: 4px; }
.tools input { flex: 1; min-width: 0; font: inherit; }
.list { flex: 1; overflow: auto; }
ul { list-style: none; margin: 0; padding: 0; }
ul ul { padding-left: 16px; }
.row { height: 20px; white-space: nowrap; cursor: default; padding: 0 4px; }
.row.link { cursor: pointer; }
.row.current { background: #3875d7; color: #fff; }
.row:focus { outline: 1px dotted #000; outline-offset: -1px; }
.twisty { display: inline-block; width: 14px; }
li.folder > .row > .twisty::before { content: '\25be'; }
li.folder.closed > .row > .twisty::before { content: '\25b8'; }
li.closed > ul { display: none; }
.note { padding: 4px; color: #555; }
)";

constexpr char kPanelScript[] = R"(
'use strict';
const data = JSON.parse(document.getElementById('panel-data').textContent);
const rowsByAddress = new Map();
let current = null;

function key(address) {
    const bare = address.split('#')[0];
    try { return decodeURIComponent(bare); } catch (e) { return bare; }
}
function fold(text) {
    return text.normalize('NFKC').toLowerCase();
}
function show(address, row) {
    mark(row);
    window.parent.postMessage({ show: address }, '*');
}
function mark(row) {
    if (current) current.classList.remove('current');
    current = row;
    if (!row) return;
    row.classList.add('current');
    for (let li = row.parentElement; li; li = li.parentElement.closest('li')) {
        li.classList.remove('closed');
    }
    row.scrollIntoView({ block: 'nearest' });
}
function row(text, address, list) {
    const div = document.createElement('div');
    div.className = 'row';
    const twisty = document.createElement('span');
    twisty.className = 'twisty';
    div.append(twisty);
    const label = document.createElement('span');
    label.className = 'label';
    label.textContent = text;
    div.append(label);
    if (address) {
        div.classList.add('link');
        div.title = text;
        if (list) {
            const k = key(address);
            if (!rowsByAddress.has(k)) rowsByAddress.set(k, []);
            rowsByAddress.get(k).push(div);
        }
        div.addEventListener('click', () => show(address, div));
        // Reached with Tab; Enter shows the topic.
        div.tabIndex = 0;
        div.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') show(address, div);
        });
    }
    return div;
}
function tree(entries, parent) {
    const ul = document.createElement('ul');
    for (const entry of entries) {
        const li = document.createElement('li');
        const div = row(entry.n, entry.u, true);
        li.append(div);
        if (entry.c && entry.c.length) {
            li.className = 'folder closed';
            const toggle = () => li.classList.toggle('closed');
            div.firstChild.addEventListener('click', (event) => {
                event.stopPropagation();
                toggle();
            });
            if (!entry.u) div.addEventListener('click', toggle);
            tree(entry.c, li);
        }
        ul.append(li);
    }
    parent.append(ul);
}
function fillIndex() {
    const ul = document.getElementById('keywords');
    const items = [];
    for (const keyword of data.index) {
        const li = document.createElement('li');
        li.style.paddingLeft = (keyword.l * 16) + 'px';
        const single = keyword.t.length === 1 ? keyword.t[0].u : '';
        li.append(row(keyword.n, single, false));
        if (keyword.t.length > 1) {
            const sub = document.createElement('ul');
            for (const t of keyword.t) {
                const item = document.createElement('li');
                item.append(row(t.n || keyword.n, t.u, false));
                sub.append(item);
            }
            li.append(sub);
        }
        ul.append(li);
        items.push({ li, text: fold(keyword.n) });
    }
    const filter = document.getElementById('filter');
    filter.addEventListener('input', () => {
        const wanted = fold(filter.value.trim());
        for (const item of items) {
            item.li.hidden = wanted !== '' && !item.text.includes(wanted);
        }
    });
    // Enter shows the first topic the narrowed list offers.
    filter.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter') return;
        const first = [...ul.querySelectorAll('.row.link')].find((row) => row.offsetParent);
        if (first) first.click();
    });
    if (!data.index.length) note(ul.parentElement, '\u30ad\u30fc\u30ef\u30fc\u30c9\u306f\u3042\u308a\u307e\u305b\u3093');
}
// While the first search of a file reads every topic, the page arrives in pieces: "searching"
// with the count of topics read, then the hits. Esc stops it.
let searching = false;
function fillSearch() {
    const q = document.getElementById('q');
    q.value = data.query || '';
    // Inside the viewer the search is loaded by the viewer; shown alone the form loads it.
    document.getElementById('search').addEventListener('submit', (event) => {
        if (window.parent === window) return;
        event.preventDefault();
        window.parent.postMessage({ search: q.value }, '*');
    });
    if (data.query === undefined) return;
    if (data.searching) {
        searching = true;
        note(document.getElementById('hits'), '\u691c\u7d22\u4e2d\u2026').id = 'progress';
        return;
    }
    showHits(data.found, data.hits);
}
function showHits(found, hits) {
    const box = document.getElementById('hits');
    box.textContent = '';
    if (!hits.length) {
        note(box, '\u898b\u3064\u304b\u308a\u307e\u305b\u3093');
        return;
    }
    note(box, found + ' \u4ef6');
    const ul = document.createElement('ul');
    for (const hit of hits) {
        const li = document.createElement('li');
        li.append(row(hit.n, hit.u, false));
        ul.append(li);
    }
    box.append(ul);
}
function searchProgress(read, total) {
    const progress = document.getElementById('progress');
    if (searching && progress) {
        progress.textContent = '\u691c\u7d22\u4e2d\u2026 ' + read + ' / ' + total;
    }
}
function searchDone() {
    if (!searching) return;
    searching = false;
    const results = JSON.parse(document.getElementById('hits-data').textContent);
    showHits(results.found, results.hits);
}
function stopSearch() {
    if (!searching) return;
    searching = false;
    window.stop();
    const progress = document.getElementById('progress');
    if (progress) progress.textContent = '\u691c\u7d22\u3092\u4e2d\u6b62\u3057\u307e\u3057\u305f';
}
document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') stopSearch();
});
function note(box, text) {
    const p = document.createElement('div');
    p.className = 'note';
    p.textContent = text;
    box.append(p);
    return p;
}
function choose(name) {
    for (const element of document.querySelectorAll('[data-tab]')) {
        element.classList.toggle('active', element.dataset.tab === name);
    }
}
for (const button of document.querySelectorAll('#tabs button[data-tab]')) {
    button.addEventListener('click', () => choose(button.dataset.tab));
}
// Back and forward go through the topics shown, as Alt+Left and Alt+Right do.
function step(by) {
    if (window.parent === window) history.go(by);
    else window.parent.postMessage({ step: by }, '*');
}
document.getElementById('back').addEventListener('click', () => step(-1));
document.getElementById('forward').addEventListener('click', () => step(1));
tree(data.contents, document.getElementById('tree'));
if (!data.contents.length) note(document.getElementById('tree'), '\u76ee\u6b21\u306f\u3042\u308a\u307e\u305b\u3093');
fillIndex();
fillSearch();
choose(data.tab);
window.addEventListener('message', (event) => {
    if (event.source !== window.parent || window.parent === window || !event.data) return;
    if (event.data.stop) stopSearch();
    const shown = event.data.shown;
    if (typeof shown !== 'string') return;
    const rows = rowsByAddress.get(key(shown));
    mark(rows ? rows[0] : null);
});
)";

constexpr char kErrorStyle[] = R"(
body { font: 14px/1.6 sans-serif; margin: 24px; color: #222; }
h1 { font-size: 18px; }
)";

constexpr char kWebLinkStyle[] = R"(
body { font: 14px/1.6 sans-serif; margin: 24px; color: #222; }
h1 { font-size: 18px; }
#address { font-family: monospace; word-break: break-all; padding: 6px 8px; background: #f4f4f4;
           border: 1px solid #ddd; }
#open { display: inline-block; padding: 6px 16px; border: 1px solid #8a8a8a; border-radius: 3px;
        background: #f0f0f0; color: #000; text-decoration: none; }
#open:hover { background: #e4e4e4; }
#open:focus { outline: 2px solid #3875d7; outline-offset: 1px; }
)";

// The script of our page about a link to the web (web_link.js, compiled in).
QByteArray WebLinkScript() {
    QFile file(QStringLiteral(":/kelmora/chm/web_link.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("the web link page's script is missing from the program's resources");
    }
    return file.readAll();
}

QString Reason(HelpFailure failure) {
    switch (failure) {
    case HelpFailure::FileMissing:
        return QStringLiteral("ヘルプファイルが見つかりません。");
    case HelpFailure::FileDamaged:
        return QStringLiteral("ヘルプファイルが壊れているか、ヘルプファイルではありません。");
    case HelpFailure::TopicMissing:
        return QStringLiteral("このトピックはヘルプファイルの中にありません。");
    case HelpFailure::TopicDamaged:
        return QStringLiteral("ヘルプファイルが壊れているため、このトピックを読み出せません。");
    case HelpFailure::NoTopic:
        return QStringLiteral("このヘルプファイルには表示できるトピックがありません。");
    }
    return {};
}

} // namespace

QByteArray ViewerPage(const QString& title, const QUrl& fileUrl, const QUrl& panelUrl,
                      const QUrl& topicUrl) {
    const QByteArray nonce = Nonce();
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" +
           OwnPagePolicy(nonce, "frame-src chm: chm-web:") + "<title>" + Escaped(title) +
           "</title><style>" + kViewerStyle + "</style></head><body>" +
           "<iframe id=\"panel\" data-file=\"" + Escaped(QString::fromUtf8(fileUrl.toEncoded())) +
           "\" sandbox=\"allow-scripts allow-forms\" src=\"" +
           Escaped(QString::fromUtf8(panelUrl.toEncoded())) + "\"></iframe>" +
           "<iframe id=\"topic\" name=\"topic\" src=\"" +
           Escaped(QString::fromUtf8(topicUrl.toEncoded())) + "\"></iframe>" + "<script nonce=\"" +
           nonce + "\">" + kViewerScript + "</script></body></html>";
}

PanelStream::PanelStream() : nonce_(Nonce()) {}

QByteArray PanelStream::Start(const QJsonObject& data) const {
    const QByteArray& nonce = nonce_;
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" +
           OwnPagePolicy(nonce, "form-action chm:") + "<title>" +
           Escaped(data.value(QStringLiteral("title")).toString()) + "</title><style>" +
           kPanelStyle + "</style></head><body>" +
           "<div id=\"tabs\"><button id=\"back\" class=\"step\" title=\"戻る\">◀</button>"
           "<button id=\"forward\" class=\"step\" title=\"進む\">▶</button>"
           "<button data-tab=\"contents\">目次</button>"
           "<button data-tab=\"index\">キーワード</button>"
           "<button data-tab=\"search\">検索</button></div>"
           "<section data-tab=\"contents\"><div class=\"list\" id=\"tree\"></div></section>"
           "<section data-tab=\"index\"><div class=\"tools\">"
           "<input id=\"filter\" type=\"search\" placeholder=\"キーワードを入力\"></div>"
           "<div class=\"list\"><ul id=\"keywords\"></ul></div></section>"
           "<section data-tab=\"search\"><form class=\"tools\" id=\"search\" method=\"get\">"
           "<input type=\"hidden\" name=\"panel\" value=\"search\">"
           "<input id=\"q\" name=\"q\" type=\"search\" placeholder=\"検索する語\">"
           "<button type=\"submit\">検索</button></form>"
           "<div class=\"list\" id=\"hits\"></div></section>"
           "<script type=\"application/json\" id=\"panel-data\">" +
           ScriptData(data) + "</script><script nonce=\"" + nonce + "\">" + kPanelScript +
           "</script>";
}

QByteArray PanelStream::Progress(int read, int total) const {
    return "<script nonce=\"" + nonce_ + "\">searchProgress(" + QByteArray::number(read) + ", " +
           QByteArray::number(total) + ")</script>";
}

QByteArray PanelStream::End(const QJsonObject& results) const {
    return "<script type=\"application/json\" id=\"hits-data\">" + ScriptData(results) +
           "</script><script nonce=\"" + nonce_ + "\">searchDone()</script></body></html>";
}

QByteArray PanelPage(const QJsonObject& data) {
    return PanelStream().Start(data) + "</body></html>";
}

QByteArray WebLinkPage(const QUrl& web, const QUrl& openUrl) {
    const QByteArray nonce = Nonce();
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + OwnPagePolicy(nonce) +
           "<title>インターネット上のページ</title><style>" + kWebLinkStyle +
           "</style></head><body><h1>インターネット上のページへのリンク</h1>"
           "<p>このリンクはヘルプファイルの外、インターネット上のページを指しています。"
           "ヘルプの中には表示しません。</p><p id=\"address\">" +
           Escaped(web.toDisplayString()) + "</p><p><a id=\"open\" href=\"" +
           Escaped(QString::fromUtf8(openUrl.toEncoded())) +
           "\">システムのブラウザで開く</a></p><script nonce=\"" + nonce + "\">" + WebLinkScript() +
           "</script></body></html>";
}

QByteArray ErrorPage(const QString& fileName, const QString& topic, HelpFailure failure) {
    const QString what =
        topic.isEmpty() ? QStringLiteral("ヘルプファイル「%1」を表示できません。").arg(fileName)
                        : QStringLiteral("ヘルプファイル「%1」のトピック「%2」を表示できません。")
                              .arg(fileName, topic);
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
           "<meta name=\"kelmora-help-error\">" +
           OwnPagePolicy(Nonce()) + "<title>ヘルプを表示できません</title><style>" + kErrorStyle +
           "</style></head><body><h1>ヘルプを表示できません</h1><p id=\"what\">" + Escaped(what) +
           "</p><p id=\"why\">" + Escaped(Reason(failure)) + "</p></body></html>";
}

} // namespace kelmora::chm
