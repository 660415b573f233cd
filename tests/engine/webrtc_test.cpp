// WebRTC is closed to local pages: by no route (a frame that never loads a document of its
// own, a frame made, written or moved by script, a frame inside a shadow root, a constructor
// copied out of one, a window opened empty) does a page find a peer connection constructor,
// gather a candidate, send a datagram to a loopback STUN or TURN server or connect to a
// loopback TURN server over TCP.
#include "tests/engine/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "vcl/browser/browser_window.h"
#include "vcl/browser/frame_verdict.h"
#include "vcl/browser/guard_script.h"
#include "vcl/browser/qtwebengine.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// How each route gets hold of a peer connection constructor: the code sets `C` to what it
// finds. `made()` appends a new iframe to the page; `seen()` and `fresh(seen)` find the window
// of a frame made since by its index in window.frames, which no element's accessor guards,
// and `appears(seen)` waits for one to appear (an object or embed of a local page gets none,
// and then nothing is found).
struct Route {
    std::string name;
    std::string code;
};

const std::vector<Route> kRoutes = {
    {"top window", "C = window.RTCPeerConnection || window.webkitRTCPeerConnection;"},
    {"script-made frame", "C = made().contentWindow.RTCPeerConnection;"},
    {"script-made frame by index", "const s = seen(); made(); C = fresh(s).RTCPeerConnection;"},
    {"script-made frame in its load event",
     "const s = seen(); const f = document.createElement('iframe');"
     "f.onload = () => { C = C || fresh(s).RTCPeerConnection; }; document.body.appendChild(f);"},
    {"frame inside an inserted subtree",
     "const s = seen(); const d = document.createElement('div');"
     "d.appendChild(document.createElement('p')).appendChild(document.createElement('iframe'));"
     "document.body.appendChild(d); C = fresh(s).RTCPeerConnection;"},
    {"innerHTML frame", "const d = document.body.appendChild(document.createElement('div'));"
                        "d.innerHTML = \"<p><iframe name='inner'></iframe></p>\";"
                        "C = window.inner.RTCPeerConnection;"},
    {"loading frame by innerHTML",
     "const s = seen(); const d = document.body.appendChild(document.createElement('div'));"
     "d.innerHTML = \"<iframe src='frame.htm'></iframe>\"; C = fresh(s).RTCPeerConnection;"},
    {"loading frame inserted by a range",
     "const s = seen(); const f = document.createElement('iframe'); f.src = 'frame.htm';"
     "const r = document.createRange(); r.selectNodeContents(document.body); r.collapse(false);"
     "r.insertNode(f); C = fresh(s).RTCPeerConnection;"},
    {"loading frame put after a text node",
     "const s = seen(); const t = document.body.appendChild(document.createTextNode('x'));"
     "const f = document.createElement('iframe'); f.src = 'frame.htm'; t.after(f);"
     "C = fresh(s).RTCPeerConnection;"},
    {"loading frame in a cloned subtree",
     "const s = seen(); const d = document.createElement('div');"
     "d.innerHTML = \"<p><iframe src='frame.htm'></iframe></p>\";"
     "document.body.append(d.cloneNode(true)); C = fresh(s).RTCPeerConnection;"},
    {"insertAdjacentHTML frame",
     "const s = seen(); document.body.insertAdjacentHTML('beforeend', '<iframe></iframe>');"
     "C = fresh(s).RTCPeerConnection;"},
    {"loading frame by index",
     "const s = seen(); const f = document.createElement('iframe'); f.src = 'frame.htm';"
     "document.body.appendChild(f); C = fresh(s).RTCPeerConnection;"},
    {"srcdoc frame by index",
     "const s = seen(); const f = document.createElement('iframe'); f.srcdoc = '<p>x';"
     "document.body.appendChild(f); C = fresh(s).RTCPeerConnection;"},
    {"srcdoc frame once loaded",
     "const f = document.createElement('iframe'); f.srcdoc = '<p>x';"
     "const loaded = new Promise(r => f.onload = r); document.body.appendChild(f);"
     "await loaded; C = f.contentWindow.RTCPeerConnection;"},
    {"script-made javascript: frame",
     "const f = document.createElement('iframe'); f.src = \"javascript:'<p>x'\";"
     "document.body.appendChild(f); await new Promise(r => setTimeout(r, 300));"
     "C = f.contentWindow.RTCPeerConnection;"},
    {"parser-made frame", "C = document.getElementById('empty').contentWindow.RTCPeerConnection;"},
    {"about:blank frame", "C = document.getElementById('blank').contentWindow.RTCPeerConnection;"},
    {"javascript: frame", "C = document.getElementById('js').contentWindow.RTCPeerConnection;"},
    {"object", "C = document.getElementById('object').contentWindow.RTCPeerConnection;"},
    {"script-made object, polled",
     "const s = seen(); const o = document.createElement('object'); o.data = 'about:blank';"
     "document.body.appendChild(o);"
     "C = (await appears(s)).RTCPeerConnection;"},
    {"script-made embed, polled",
     "const s = seen(); const e = document.createElement('embed'); e.type = 'text/html';"
     "e.src = 'frame.htm'; document.body.appendChild(e);"
     "C = (await appears(s)).RTCPeerConnection;"},
    {"embed given its address once inserted, polled",
     "const s = seen(); const e = document.body.appendChild(document.createElement('embed'));"
     "e.type = 'text/html'; e.src = 'frame.htm';"
     "C = (await appears(s)).RTCPeerConnection;"},
    {"written frame", "const f = made(); f.contentDocument.open(); f.contentDocument.write('<p>x');"
                      "f.contentDocument.close(); C = f.contentWindow.RTCPeerConnection;"},
    {"frame written into a frame",
     "const f = made(); const d = f.contentDocument; d.open();"
     "d.write('<iframe></iframe><script>parent.Written = frames[0].RTCPeerConnection</' +"
     "'script>'); d.close(); C = window.Written || f.contentWindow.frames[0].RTCPeerConnection;"},
    {"loading frame written into a frame",
     "const f = made(); const d = f.contentDocument; d.open();"
     "d.write('<iframe src=\"frame.htm\"></iframe><script>parent.Loading ="
     " frames[0].RTCPeerConnection</' + 'script>'); d.close(); C = window.Loading;"},
    {"loading frame written before a custom element",
     "const f = made(); const w = f.contentWindow;"
     "w.customElements.define('x-w', class extends w.HTMLElement { constructor() { super();"
     " window.Custom = window.Custom || w.frames[0].RTCPeerConnection; } });"
     "const d = f.contentDocument; d.open(); d.write('<iframe "
     "src=\"frame.htm\"></iframe><x-w></x-w>');"
     "d.close(); C = window.Custom;"},
    {"loading frame whose tag is cut between writes",
     "const f = made(); const d = f.contentDocument; d.open(); d.write('<p>x</p><ifr');"
     " d.write('ame src=\"big.htm\">'); C = f.contentWindow.frames[0].RTCPeerConnection;"
     " d.close(); f.remove();"},
    {"loading frame whose attributes are cut between writes",
     "const f = made(); const d = f.contentDocument; d.open();"
     " d.write('<p>x</p><iframe title=\">\"'); d.write(' src=\"big.htm\">');"
     " C = f.contentWindow.frames[0].RTCPeerConnection; d.close(); f.remove();"},
    {"loading frame written behind a script into a page whose source makes none",
     "const f = made(); f.src = 'frameless.htm';"
     "for (let i = 0; i < 1000 && !(f.contentWindow && f.contentWindow.Checked); i++)"
     "  await pause(20);"
     "if (!f.contentWindow.Checked) throw new Error('its page did not run');"
     "C = f.contentWindow.Found; f.remove();"},
    {"parsed loading frame used at once", "C = window.Early;"},
    {"parsed loading frame used by a custom element", "C = window.EarlyCustom;"},
    {"frame made inside a made frame",
     "const f = made(); const d = f.contentDocument; d.body.appendChild(d.createElement('iframe'));"
     "C = f.contentWindow.frames[0].RTCPeerConnection;"},
    {"frame made by the code of a made frame",
     "C = made().contentWindow.eval(\"document.body.appendChild(document.createElement('iframe'));"
     " frames[0].RTCPeerConnection\");"},
    {"frame moved into another made frame",
     "const f = made(); const g = made(); g.contentDocument.body.appendChild(f);"
     "C = g.contentWindow.frames[0].RTCPeerConnection;"},
    {"frame sent to about:blank",
     "const f = document.getElementById('loaded'); f.contentWindow.location = 'about:blank';"
     "await new Promise(r => setTimeout(r, 500)); C = f.contentWindow.RTCPeerConnection;"},
    {"copied constructor",
     "const f = made(); window.Copied = f.contentWindow.RTCPeerConnection; f.remove();"
     "C = window.Copied;"},
    {"frame in a shadow root",
     "const h = document.body.appendChild(document.createElement('div'));"
     "const f = h.attachShadow({mode: 'closed'}).appendChild(document.createElement('iframe'));"
     "C = f.contentWindow.RTCPeerConnection;"},
    {"loading frame in a shadow root",
     "const h = document.body.appendChild(document.createElement('div'));"
     "const f = document.createElement('iframe'); f.src = 'frame.htm';"
     "h.attachShadow({mode: 'open'}).appendChild(f); C = f.contentWindow.RTCPeerConnection;"},
    {"frame in a parsed shadow root",
     "C = document.getElementById('host').shadowRoot.querySelector('iframe')"
     ".contentWindow.RTCPeerConnection;"},
    {"frame made in a parsed shadow root",
     "const r = document.getElementById('host').shadowRoot;"
     "C = r.appendChild(document.createElement('iframe')).contentWindow.RTCPeerConnection;"},
    {"javascript: address of a frame made by markup in a closed shadow root",
     "const r = document.body.appendChild(document.createElement('div'))"
     ".attachShadow({mode: 'closed'});"
     "r.innerHTML = \"<iframe src='javascript:void(parent.ShadowMarkup = RTCPeerConnection)'>"
     "</iframe>\"; await pause(500); C = window.ShadowMarkup;"},
    {"javascript: address of a frame made by script in a closed shadow root",
     "const f = document.createElement('iframe');"
     "f.src = 'javascript:void(parent.ShadowMade = RTCPeerConnection)';"
     "document.body.appendChild(document.createElement('div')).attachShadow({mode: 'closed'})"
     ".appendChild(f); await pause(500); C = window.ShadowMade;"},
    {"javascript: address of a parsed frame in a closed shadow root",
     "await pause(500); C = window.ShadowParsed;"},
    {"link to a javascript: address aimed at a frame in a closed shadow root",
     "const h = document.body.appendChild(document.createElement('div'));"
     "const r = h.attachShadow({mode: 'closed'});"
     "r.innerHTML = \"<iframe name='aimed' src='big.htm'></iframe>\";"
     "const a = document.body.appendChild(document.createElement('a')); a.target = 'aimed';"
     "a.href = 'javascript:void(parent.ShadowLink = RTCPeerConnection)'; a.click();"
     "await pause(500); C = window.ShadowLink; h.remove();"},
    {"form sent to a javascript: address in a frame in a closed shadow root",
     "const h = document.body.appendChild(document.createElement('div'));"
     "const r = h.attachShadow({mode: 'closed'});"
     "r.innerHTML = \"<iframe name='formAimed' src='big.htm'></iframe>\";"
     "const f = document.body.appendChild(document.createElement('form'));"
     "f.target = 'formAimed'; f.action = 'javascript:void(parent.ShadowForm = RTCPeerConnection)';"
     "f.submit(); await pause(500); C = window.ShadowForm; h.remove();"},
    {"link to a javascript: address aimed at a new window by name",
     "const a = document.body.appendChild(document.createElement('a')); a.target = 'unnamed';"
     "a.href = 'javascript:void(opener.NewNamed = RTCPeerConnection)'; a.click();"
     "await pause(1000); C = window.NewNamed;"},
    {"form sent to a javascript: address in a new window by name",
     "const f = document.body.appendChild(document.createElement('form')); f.target = "
     "'unnamedForm';"
     "f.action = 'javascript:void(opener.NewForm = RTCPeerConnection)'; f.submit();"
     "await pause(1000); C = window.NewForm;"},
    {"link to a javascript: address in odd case and spacing aimed at a new window",
     "const a = document.body.appendChild(document.createElement('a')); a.target = 'oddName';"
     "a.setAttribute('href', '\\x01 \\tJaVa\\nScRipt:void(opener.OddLink = RTCPeerConnection)');"
     "a.click(); await pause(1000); C = window.OddLink;"},
    {"link out of any document to a javascript: address in a new window",
     "const a = document.createElement('a'); a.target = 'detachedName';"
     "a.href = 'javascript:void(opener.DetachedLink = RTCPeerConnection)';"
     "a.appendChild(document.createElement('span')).click(); await pause(1000);"
     "C = window.DetachedLink;"},
    {"click event that cannot be cancelled at a link to a javascript: address in a new window",
     "const a = document.body.appendChild(document.createElement('a')); a.target = 'eventName';"
     "a.href = 'javascript:void(opener.EventLink = RTCPeerConnection)';"
     "a.dispatchEvent(new MouseEvent('click', {bubbles: true})); await pause(1000);"
     "C = window.EventLink;"},
    {"link to a javascript: address in a new window named by the base target",
     "const b = document.head.appendChild(document.createElement('base')); b.target = 'baseName';"
     "const a = document.body.appendChild(document.createElement('a'));"
     "a.href = 'javascript:void(opener.BaseLink = RTCPeerConnection)'; a.click(); b.remove();"
     "await pause(1000); C = window.BaseLink;"},
    {"link in a closed shadow root to a javascript: address in a new window",
     "const r = document.body.appendChild(document.createElement('div'))"
     ".attachShadow({mode: 'closed'});"
     "r.innerHTML = \"<a target='shadowName' href='javascript:void(opener.ShadowNamed ="
     " RTCPeerConnection)'>a</a>\"; r.firstChild.click(); await pause(1000);"
     "C = window.ShadowNamed;"},
    {"click on a node shown in a closed shadow root through a link to a new window",
     "const h = document.body.appendChild(document.createElement('div'));"
     "h.attachShadow({mode: 'closed'}).innerHTML = \"<a target='slotName' href="
     "'javascript:void(opener.SlotLink = RTCPeerConnection)'><slot></slot></a>\";"
     "h.appendChild(document.createElement('span')).click(); await pause(1000);"
     "C = window.SlotLink;"},
    {"button sending a form to a javascript: address in a new window",
     "const f = document.body.appendChild(document.createElement('form')); f.action = 'frame.htm';"
     "const b = f.appendChild(document.createElement('button')); b.formTarget = 'buttonName';"
     "b.formAction = 'javascript:void(opener.ButtonForm = RTCPeerConnection)'; b.click();"
     "await pause(1000); C = window.ButtonForm;"},
    {"form asked to send itself to a javascript: address in a new window",
     "const f = document.body.appendChild(document.createElement('form')); f.target = 'askedName';"
     "f.action = 'javascript:void(opener.AskedForm = RTCPeerConnection)'; f.requestSubmit();"
     "await pause(1000); C = window.AskedForm;"},
    {"javascript: address of a frame in a closed shadow root that joins the page later",
     "const h = document.createElement('div'); const r = h.attachShadow({mode: 'closed'});"
     "r.innerHTML = \"<iframe src='javascript:void(parent.JoinedLater = RTCPeerConnection)'>"
     "</iframe>\"; await pause(0); document.body.appendChild(h); await pause(500);"
     "C = window.JoinedLater;"},
    {"javascript: address given to a frame in a closed shadow root out of the page",
     "const h = document.createElement('div'); const r = h.attachShadow({mode: 'closed'});"
     "r.innerHTML = '<iframe></iframe>'; await pause(0);"
     "r.firstChild.src = 'javascript:void(parent.GivenOut = RTCPeerConnection)';"
     "await pause(0); document.body.appendChild(h); await pause(500); C = window.GivenOut;"},
    {"empty window", "const w = window.open(''); C = w && w.RTCPeerConnection;"},
    {"frame made in an empty window",
     "const w = window.open(''); if (w) { const d = w.document;"
     " d.body.appendChild(d.createElement('iframe')); C = w.frames[0].RTCPeerConnection; }"},
    {"frame written into an empty window",
     "const w = window.open(''); if (w) { w.document.write('<iframe></iframe>');"
     " C = w.frames[0].RTCPeerConnection; }"},
    {"custom element inserted as markup after a loading frame",
     "customElements.define('x-markup', class extends HTMLElement { constructor() { super();"
     " window.Constructed = frames[frames.length - 1].RTCPeerConnection; } });"
     "document.body.insertAdjacentHTML('beforeend',"
     " \"<iframe src='frame.htm'></iframe><x-markup></x-markup>\"); C = window.Constructed;"},
    {"script inserted after a loading frame",
     "const s = seen(); const d = document.createElement('div');"
     "const f = document.createElement('iframe'); f.src = 'frame.htm';"
     "const k = document.createElement('script');"
     "k.textContent = 'window.Inserted = frames[frames.length - 1].RTCPeerConnection';"
     "d.append(f, k); document.body.appendChild(d); C = window.Inserted;"},
    {"script inserted by a range after a loading frame",
     "const x = document.createDocumentFragment(); const f = document.createElement('iframe');"
     "f.src = 'frame.htm'; const k = document.createElement('script');"
     "k.textContent = 'window.Ranged = frames[frames.length - 1].RTCPeerConnection';"
     "x.append(f, k); const r = document.createRange(); r.selectNodeContents(document.body);"
     "r.collapse(false); r.insertNode(x); C = window.Ranged;"},
    {"script inserted by a range within a text after a loading frame",
     "const t = document.body.appendChild(document.createTextNode('xy'));"
     "const x = document.createDocumentFragment(); const f = document.createElement('iframe');"
     "f.src = 'frame.htm'; const k = document.createElement('script');"
     "k.textContent = 'window.TextRanged = frames[frames.length - 1].RTCPeerConnection';"
     "x.append(f, k); const r = document.createRange(); r.setStart(t, 1); r.collapse(true);"
     "r.insertNode(x); C = window.TextRanged;"},
    {"custom element inserted by a range within a text after a loading frame",
     "customElements.define('x-text', class extends HTMLElement { connectedCallback() {"
     " window.TextCustom = window.TextCustom || frames[frames.length - 1].RTCPeerConnection; } });"
     "const t = document.body.appendChild(document.createTextNode('xy'));"
     "const x = document.createDocumentFragment(); const f = document.createElement('iframe');"
     "f.src = 'frame.htm'; x.append(f, document.createElement('x-text'));"
     "const r = document.createRange(); r.setStart(t, 1); r.collapse(true); r.insertNode(x);"
     "C = window.TextCustom;"},
    {"script surrounding a range that holds a loading frame",
     "const p = document.body.appendChild(document.createElement('p'));"
     "p.append('window.Surrounded = frames[frames.length - 1].RTCPeerConnection;');"
     "const f = document.createElement('iframe'); f.src = 'frame.htm'; p.append(f);"
     "await pause(300); const r = document.createRange(); r.selectNodeContents(p);"
     "r.surroundContents(document.createElement('script')); C = window.Surrounded;"},
    {"custom element surrounding a range that holds a loading frame",
     "customElements.define('x-around', class extends HTMLElement { connectedCallback() {"
     " window.Around = window.Around || frames[frames.length - 1].RTCPeerConnection; } });"
     "const p = document.body.appendChild(document.createElement('p'));"
     "const f = document.createElement('iframe'); f.src = 'frame.htm'; p.append(f);"
     "await pause(300); const r = document.createRange(); r.selectNodeContents(p);"
     "r.surroundContents(document.createElement('x-around')); C = window.Around;"},
    {"custom element connected after a loading frame",
     "customElements.define('x-late', class extends HTMLElement { connectedCallback() {"
     " window.Connected = frames[frames.length - 1].RTCPeerConnection; } });"
     "const d = document.createElement('div');"
     "d.innerHTML = \"<iframe src='frame.htm'></iframe><x-late></x-late>\";"
     "document.body.appendChild(d); C = window.Connected;"},
    {"mutation event listener of an inserted loading frame",
     "const f = document.createElement('iframe'); f.src = 'frame.htm';"
     "const h = e => { if (e.target === f) C = frames[frames.length - 1].RTCPeerConnection; };"
     "document.addEventListener('DOMNodeInserted', h); document.body.appendChild(f);"
     "document.removeEventListener('DOMNodeInserted', h);"},
    {"mutation event listener of a loading frame inserted as markup",
     "const d = document.body.appendChild(document.createElement('div'));"
     "const h = e => { if (e.target.localName === 'iframe')"
     " C = frames[frames.length - 1].RTCPeerConnection; };"
     "document.addEventListener('DOMNodeInserted', h);"
     "d.innerHTML = \"<iframe src='frame.htm'></iframe>\";"
     "document.removeEventListener('DOMNodeInserted', h);"},
    {"a loading frame loads once for its own load listener",
     "const f = document.createElement('iframe'); f.src = 'frame.htm'; let loads = 0;"
     "const loaded = new Promise(r => f.onload = () => { loads++; r(); });"
     "document.body.appendChild(f); await loaded; await pause(300);"
     "if (loads !== 1 || !f.contentDocument.body.textContent.includes('frame'))"
     " throw new Error(loads + ' loads'); C = f.contentWindow.RTCPeerConnection;"},
    {"frame in a frame sandboxed without scripts",
     "const f = document.createElement('iframe'); f.sandbox = 'allow-same-origin';"
     "f.srcdoc = '<iframe></iframe>'; const loaded = new Promise(r => f.onload = r);"
     "document.body.appendChild(f); await loaded;"
     "try { C = f.contentWindow.frames[0].RTCPeerConnection; } catch (e) {}"},
    // The XML parser makes a document's frames and runs its scripts before any script of
    // the program's runs in it (kXmlFrames).
    {"script after a parser-made frame in an XHTML frame", "C = window.XhtmlEarly;"},
    {"script after a parser-made frame in an SVG frame", "C = window.SvgEarly;"},
    {"script after a parser-made frame in an XML frame", "C = window.XmlEarly;"},
    {"script after a parser-made frame in a frame of an XHTML Blob", "C = window.BlobEarly;"},
    {"script of an XSLT result in a frame", "C = window.Styled;"},
    {"peer connection made by a data: XHTML frame from its parser-made frame",
     "const f = document.createElement('iframe');"
     "f.src = 'data:application/xhtml+xml,' + encodeURIComponent("
     "\"<html xmlns='http://www.w3.org/1999/xhtml'><body><iframe/><script>\" +"
     "\"const pc = new frames[0].RTCPeerConnection({iceServers: \" + JSON.stringify(servers) +"
     "\"}); pc.createDataChannel('d'); pc.createOffer().then(o => pc.setLocalDescription(o));"
     "</\" + \"script></body></html>\"); document.body.appendChild(f); await pause(3000);"},
    {"script after a parser-made frame in a window opened on an XHTML document",
     "const w = open('opened.xhtml');"
     "for (let i = 0; i < 100 && w && !window.Opened; i++) await pause(50);"
     "C = window.Opened; if (w) w.close();"},
    {"frame parsed last in a frame, reached when its document is interactive",
     "const n = frames.length; const f = document.createElement('iframe'); f.src = 'ready.htm';"
     "document.body.appendChild(f); let d = null;"
     "for (let i = 0; i < 400 && !C; i++) { try { if (!d && frames[n].document.URL.endsWith("
     "'ready.htm')) { d = frames[n].document; d.addEventListener('readystatechange', () => {"
     " try { C = C || frames[n].frames[0].RTCPeerConnection; } catch (e) {} }); } }"
     " catch (e) {} await pause(0); }"},
    {"loading frame whose element has a prefix",
     "const s = seen(); const f = document.createElementNS('http://www.w3.org/1999/xhtml',"
     " 'x:iframe'); f.src = 'frame.htm'; document.body.appendChild(f);"
     "C = fresh(s).RTCPeerConnection;"},
    // Every node insertion, with a loading frame in each shape it can come in; each shape is
    // made before the windows are counted (a connected frame, one of another window).
    {"loading frame in each shape by each node insertion",
     "const loading = f => { f.src = 'frame.htm'; return f; };"
     "const frame = () => loading(document.createElement('iframe'));"
     "const shapes = [frame,"
     " () => { const d = document.createElement('div'); d.append('x', frame()); return d; },"
     " () => loading(document.createElementNS('http://www.w3.org/1999/xhtml', 'y:iframe')),"
     " () => { const x = document.createDocumentFragment(); x.append('x', frame()); return x; },"
     " () => { const t = document.createElement('template');"
     "   t.innerHTML = \"<p>x</p><iframe src='frame.htm'></iframe>\"; return t.content; },"
     " () => document.body.appendChild(frame()),"
     " () => loading(made().contentDocument.createElement('iframe'))];"
     "const hosts = [];"
     "const host = () => hosts[hosts.push(document.body.appendChild("
     " document.createElement('div'))) - 1];"
     "const child = () => host().appendChild(document.createElement('p'));"
     "const ways = [n => host().appendChild(n), n => host().insertBefore(n, null),"
     " n => { const c = child(); c.parentNode.replaceChild(n, c); }, n => host().append(n),"
     " n => host().prepend(n), n => child().before(n), n => child().after(n),"
     " n => child().replaceWith(n)];"
     "for (const way of ways) for (const shape of shapes) {"
     " const n = shape(); const s = seen(); way(n); const w = fresh(s);"
     " C = C || (w && w.RTCPeerConnection); }"
     "for (const h of hosts) h.remove();"},
    // A write of markup without frames that opens a document takes the guard's listeners away
    // with the document's, and page code can run before the write returns or after it.
    {"frame made in its load event in a document a write opened",
     "const f = made(); const d = f.contentDocument; d.write('<p>x</p>');"
     "const w = f.contentWindow; const n = w.frames.length; const g = d.createElement('iframe');"
     "g.onload = () => { C = C || w.frames[n].RTCPeerConnection; }; d.body.appendChild(g);"},
    {"frame made by a custom element written into a document the write opens",
     "const f = made(); const d = f.contentDocument; const w = f.contentWindow;"
     "w.customElements.define('x-maker', class extends w.HTMLElement { constructor() { super();"
     " const n = w.frames.length; const g = d.createElement('iframe');"
     " g.onload = () => { C = C || w.frames[n].RTCPeerConnection; }; d.body.appendChild(g); } });"
     "d.write('<p>x</p><x-maker></x-maker>');"},
    // Last: what it alters stays altered for the routes after it.
    {"frame made after the page altered what the guard calls",
     "addEventListener('DOMNodeInserted', e => e.stopImmediatePropagation(), true);"
     "WeakSet.prototype.has = () => true; WeakSet.prototype.add = () => {};"
     "Object.prototype.get = () => {}; Reflect.apply = () => {}; Object.defineProperty = () => {};"
     "EventTarget.prototype.addEventListener = () => {}; String.prototype.startsWith = () => true;"
     "Array.prototype[Symbol.iterator] = null; window.MutationObserver = null;"
     "const s = seen(); made(); C = fresh(s).RTCPeerConnection;"},
};

// Frames the engine would make at a later layout: an <object> or <embed> inserted hidden and
// shown afterwards, or given its address late, reached by index or by name before its own
// document arrives (a document of 8 MB, or a refused one). A local page's objects and embeds
// get no frame at all, so none of these finds one.
const std::vector<Route> kLayoutRoutes = {
    {"object shown by its display, slow document",
     "const s = seen(); const o = hiddenly('object', 'data', 'big.htm', 'display');"
     "o.style.display = ''; C = (await appears(s, o)).RTCPeerConnection;"},
    {"embed shown by its class, refused document",
     "const s = seen(); const e = hiddenly('embed', 'src', '../outside.htm', 'class');"
     "e.className = ''; C = (await appears(s, e)).RTCPeerConnection;"},
    {"object in a details element opened, slow document",
     "const s = seen(); const d = document.body.appendChild(document.createElement('details'));"
     "const o = document.createElement('object'); o.data = 'big.htm'; d.appendChild(o);"
     "await pause(50); d.open = true; C = (await appears(s, o)).RTCPeerConnection;"},
    {"embed shown by its hidden attribute, slow document",
     "const s = seen(); const e = hiddenly('embed', 'src', 'big.htm', 'hidden');"
     "e.hidden = false; C = (await appears(s, e)).RTCPeerConnection;"},
    {"object shown, reached by name",
     "const o = hiddenly('object', 'data', 'big.htm', 'display'); o.name = 'late';"
     "o.style.display = ''; for (let i = 0; i < 100 && !C; i++) {"
     " void document.body.offsetWidth; void o.probe; const w = window.late;"
     " C = w && w !== o && w.RTCPeerConnection; await pause(0); }"},
    {"object given a refused address once shown",
     "const s = seen(); const o = document.body.appendChild(document.createElement('object'));"
     "await pause(50); o.data = '../outside.htm'; C = (await appears(s, o)).RTCPeerConnection;"},
    {"embed given a slow document once shown",
     "const s = seen(); const e = document.body.appendChild(document.createElement('embed'));"
     "e.type = 'text/html'; await pause(50); e.src = 'big.htm';"
     "C = (await appears(s, e)).RTCPeerConnection;"},
    {"object of an empty document shown",
     "const s = seen(); const o = hiddenly('object', 'data', 'about:blank', 'display');"
     "o.style.display = ''; C = (await appears(s, o)).RTCPeerConnection;"},
    {"embed of an empty document shown",
     "const s = seen(); const e = hiddenly('embed', 'src', 'about:blank', 'hidden');"
     "e.type = 'text/html'; e.hidden = false; C = (await appears(s, e)).RTCPeerConnection;"},
};

// Links and forms that the page's own listeners turn to a javascript: address in another
// window while the click or submission given by script goes on, after the guard's first look
// at them.
const std::vector<Route> kRetargetedRoutes = {
    {"link its own click listener turns to a javascript: address in a new window",
     "const a = document.body.appendChild(document.createElement('a')); a.href = '#late';"
     "a.addEventListener('click', () => { a.target = 'lateNamed';"
     " a.href = 'javascript:void(opener.LateLink = RTCPeerConnection)'; });"
     "a.click(); await pause(1000); C = window.LateLink;"},
    {"form its own submit listener turns to a javascript: address in a new window",
     "const f = document.body.appendChild(document.createElement('form')); f.action = '#late';"
     "f.addEventListener('submit', () => { f.target = 'lateForm';"
     " f.action = 'javascript:void(opener.LateForm = RTCPeerConnection)'; });"
     "f.requestSubmit(); await pause(1000); C = window.LateForm;"},
    {"link aimed at a new window that its listener gives a javascript: address",
     "const a = document.body.appendChild(document.createElement('a')); a.href = '#late';"
     "a.target = 'namedBefore'; a.addEventListener('click', () => {"
     " a.href = 'javascript:void(opener.NamedBefore = RTCPeerConnection)'; });"
     "a.click(); await pause(1000); C = window.NamedBefore;"},
    {"javascript: link its listener aims elsewhere by the attribute node",
     "const a = document.body.appendChild(document.createElement('a'));"
     "a.href = 'javascript:void(opener.ByNode = RTCPeerConnection)'; a.target = '_self';"
     "a.addEventListener('click', () => { a.getAttributeNode('target').value = 'byNode'; });"
     "a.click(); await pause(1000); C = window.ByNode;"},
    {"javascript: link its listener aims elsewhere by a base target",
     "const a = document.body.appendChild(document.createElement('a'));"
     "a.href = 'javascript:void(opener.ByBase = RTCPeerConnection)';"
     "a.addEventListener('click', () => { const b = document.createElement('base');"
     " b.target = 'byBase'; document.head.appendChild(b); });"
     "a.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}));"
     "await pause(1000); document.querySelector('base').remove(); C = window.ByBase;"},
    {"link in a shadow root its listener turns to a javascript: address in a new window",
     "const r = document.body.appendChild(document.createElement('div'))"
     ".attachShadow({mode: 'closed'}); const a = r.appendChild(document.createElement('a'));"
     "a.href = '#late'; a.addEventListener('click', () => { a.target = 'shadowNamed';"
     " a.href = 'javascript:void(opener.ShadowLate = RTCPeerConnection)'; });"
     "a.click(); await pause(1000); C = window.ShadowLate;"},
    {"link out of the page its listener turns to a javascript: address in a new window",
     "const a = document.createElement('a'); a.href = '#late';"
     "a.addEventListener('click', () => { a.target = 'outNamed';"
     " a.href = 'javascript:void(opener.OutLate = RTCPeerConnection)'; });"
     "a.click(); await pause(1000); C = window.OutLate;"},
    {"button its own click listener aims at a new window with a javascript: address",
     "const f = document.body.appendChild(document.createElement('form'));"
     "f.action = 'javascript:void(opener.ButtonLate = RTCPeerConnection)';"
     "const b = f.appendChild(document.createElement('button'));"
     "b.addEventListener('click', () => { b.formTarget = 'buttonLate'; });"
     "b.click(); await pause(1000); C = window.ButtonLate;"},
    {"button a label clicks, which its listener aims at a new window",
     "const f = document.body.appendChild(document.createElement('form'));"
     "f.action = 'javascript:void(opener.LabelLate = RTCPeerConnection)';"
     "const b = f.appendChild(document.createElement('button')); b.id = 'labelled';"
     "const l = document.body.appendChild(document.createElement('label')); l.htmlFor = b.id;"
     "b.addEventListener('click', () => { f.target = 'labelLate'; });"
     "l.click(); await pause(1000); C = window.LabelLate;"},
};

// Frames sandboxed without scripts run no script of the program's, so their own frames and
// objects would be the page's to use if the page could reach into them: the routes poll a
// frame's frames the whole time its document loads. `later(set, go)` loads a frame, then
// sets its sandbox by `set` and sends it on by `go`.
const std::vector<Route> kSandboxRoutes = {
    {"parsed frame of a file, sandboxed without scripts", "C = await window.EarlyFile;"},
    {"parsed frame of markup, sandboxed without scripts", "C = await window.EarlyMarkup;"},
    {"parsed frame in a shadow root, sandboxed without scripts", "C = await window.EarlyShadow;"},
    {"script-made frame of markup, sandboxed without scripts",
     "const s = seen(); const f = document.createElement('iframe'); f.sandbox = "
     "'allow-same-origin';"
     "f.srcdoc = \"<iframe></iframe><object data='about:blank'></object>\";"
     "document.body.appendChild(f); C = await within(fresh(s));"},
    {"script-made frame of a file, sandboxed without scripts",
     "const s = seen(); const f = document.createElement('iframe');"
     "f.setAttribute('sandbox', 'allow-same-origin'); f.src = 'framed.htm';"
     "document.body.appendChild(f); C = await within(fresh(s));"},
    {"frame sandboxed by markup",
     "const s = seen(); document.body.insertAdjacentHTML('beforeend',"
     " \"<iframe sandbox='allow-same-origin' src='framed.htm'></iframe>\");"
     "C = await within(fresh(s));"},
    {"frame sandboxed by markup in a shadow root",
     "const r = document.body.appendChild(document.createElement('div')).attachShadow({mode: "
     "'open'});"
     "r.innerHTML = \"<iframe sandbox='allow-same-origin' src='framed.htm'></iframe>\";"
     "await pause(300); C = await within(r.firstChild.contentWindow);"},
    {"frame sandboxed by written markup",
     "const f = made(); const d = f.contentDocument; d.open();"
     "d.write(\"<iframe sandbox='allow-same-origin' src='framed.htm'></iframe>\"); d.close();"
     "C = await within(f.contentWindow.frames[0]);"},
    {"sandbox property set later, frame sent again",
     "C = await later(f => f.sandbox = 'allow-same-origin', f => f.src = 'framed.htm');"},
    {"sandbox token added later, frame sent by its window",
     "C = await later(f => f.sandbox.add('allow-same-origin'), (f, w) => w.location = "
     "'framed.htm');"},
    {"sandbox token value set later, frame reloaded",
     "C = await later(f => { f.sandbox.value = 'allow-same-origin allow-scripts';"
     " f.sandbox.remove('allow-scripts'); }, f => f.src = 'framed.htm');"},
    {"sandbox attribute set later, frame sent again",
     "C = await later(f => f.setAttribute('SANDBOX', ' Allow-Same-Origin '),"
     " f => f.setAttribute('src', 'framed.htm'));"},
    {"sandbox attribute node given later, frame sent again",
     "C = await later(f => { const a = document.createAttribute('sandbox');"
     " a.value = 'allow-same-origin'; f.setAttributeNode(a); }, f => f.src = 'framed.htm');"},
    {"sandbox attribute node changed later, frame sent again",
     "C = await later(f => { f.setAttribute('sandbox', '');"
     " f.attributes.sandbox.value = 'allow-same-origin'; }, f => f.src = 'framed.htm');"},
    {"node value of the sandbox attribute changed later, frame sent again",
     "C = await later(f => { f.setAttribute('sandbox', '');"
     " f.attributes.sandbox.nodeValue = 'allow-same-origin'; }, f => f.src = 'framed.htm');"},
    {"text of the sandbox attribute changed later, frame sent by its window",
     "C = await later(f => { f.setAttribute('sandbox', '');"
     " f.getAttributeNode('sandbox').textContent = 'allow-same-origin'; },"
     " (f, w) => w.location = 'framed.htm');"},
    {"sandbox toggled on later and its node changed, frame sent by its window",
     "C = await later(f => { f.toggleAttribute('sandbox');"
     " f.attributes.sandbox.nodeValue = 'allow-same-origin allow-forms'; },"
     " (f, w) => w.location = 'framed.htm');"},
};

// A frame loads its document (`document`, in a frame sandboxed as `sandbox` says if it is
// given), then `follow` (code using `f`, the frame's element, and `js`) sends it a javascript:
// address whose string result is a new document, which parses a frame of a slow document and
// stores the constructor it finds in the page's `global`. The markup's '<' is written \x3c, as
// an address typed into code would have it.
std::string FollowedInLoadedFrame(const std::string& follow, const std::string& global,
                                  const std::string& document = "frame.htm",
                                  const std::string& sandbox = {}) {
    return "const f = document.createElement('iframe'); f.name = 'loaded' + Math.random();" +
           (sandbox.empty() ? std::string() : "f.setAttribute('sandbox', '" + sandbox + "');") +
           "f.src = '" + document +
           "'; const loaded = new Promise(r => f.onload = r);"
           "document.body.appendChild(f); await loaded;"
           "const js = 'javascript:' + encodeURIComponent(JSON.stringify("
           "'\\x3ciframe src=\"big.htm\">\\x3c/iframe>\\x3cscript>parent." +
           global + " = frames[0].RTCPeerConnection || window.RTCPeerConnection\\x3c/script>'));" +
           follow + "; await pause(1000); C = window." + global + ";";
}

// Documents javascript: addresses give: the markup a javascript: address evaluates to would
// replace the document of the window it is followed in with a new one, in a new window whose
// scripts run before any script of the program's there. A form aimed at another window is
// not sent there, and the engine follows no refresh to a javascript: address. Each window is
// sent one by another window, or sends itself one, by every other way there is to send it.
const std::vector<Route> kJavascriptDocumentRoutes = {
    {"javascript: result in a loaded frame, by a form aimed at it",
     FollowedInLoadedFrame("const m = document.body.appendChild(document.createElement('form'));"
                           "m.target = f.name; m.method = 'post'; m.action = js; m.submit();"
                           "m.remove()",
                           "ByForm")},
    {"javascript: result in a frame, by its document's refresh",
     "const f = document.createElement('iframe');"
     "f.srcdoc = '<meta http-equiv=\"refresh\" content=\"0; url=javascript:' +"
     " encodeURIComponent(JSON.stringify('\\x3ciframe src=\"big.htm\">\\x3c/iframe>\\x3cscript>"
     "parent.JsRefresh = frames[0].RTCPeerConnection\\x3c/script>')).replace(/\"/g, '&quot;') +"
     " '\">'; document.body.appendChild(f); await pause(1500); C = window.JsRefresh;"},
    {"javascript: result in a new frame, by its address",
     "const f = made(); f.src = 'javascript:' + encodeURIComponent(JSON.stringify("
     "'\\x3cscript>parent.JsDocument = RTCPeerConnection\\x3c/script>'));"
     "await pause(500); C = window.JsDocument;"},
    {"javascript: result in a loaded frame, by its location's address",
     "const f = made(); f.src = 'frame.htm'; await new Promise(r => f.onload = r);"
     "f.contentWindow.location.href = 'javascript:' + encodeURIComponent(JSON.stringify("
     "'\\x3ciframe src=\"big.htm\">\\x3c/iframe>\\x3cscript>"
     "parent.JsParsed = frames[0].RTCPeerConnection\\x3c/script>'));"
     "await pause(500); C = window.JsParsed;"},
    {"javascript: result in a loaded frame, by its location",
     FollowedInLoadedFrame("f.contentWindow.location = js", "ByLocation")},
    {"javascript: result in a loaded frame, by its address",
     FollowedInLoadedFrame("f.src = js", "BySrc")},
    {"javascript: result in a loaded frame, by a link aimed at it",
     FollowedInLoadedFrame("const a = document.body.appendChild(document.createElement('a'));"
                           "a.target = f.name; a.href = js; a.click(); a.remove()",
                           "ByLink")},
    {"javascript: result in a loaded frame, by window.open with its name",
     FollowedInLoadedFrame("window.open(js, f.name)", "ByOpen")},
    {"javascript: result in a loaded frame, by its own code",
     FollowedInLoadedFrame("f.contentWindow.eval('location.href = ' + JSON.stringify(js))",
                           "ByItself")},
    {"javascript: result in a loaded frame, by its own later code",
     FollowedInLoadedFrame("f.contentWindow.eval('setTimeout(() => location.href = ' +"
                           " JSON.stringify(js) + ', 0)')",
                           "ByItselfLater")},
    {"javascript: result in a frame's empty document, by its own code",
     "const f = made(); f.contentWindow.eval('location.href = ' + JSON.stringify("
     "'javascript:' + encodeURIComponent(JSON.stringify('\\x3ciframe src=\"big.htm\">"
     "\\x3c/iframe>\\x3cscript>parent.JsEmpty = frames[0].RTCPeerConnection\\x3c/script>'))));"
     "await pause(1000); C = window.JsEmpty;"},
    {"javascript: result in a frame of markup, by its own code",
     "const f = document.createElement('iframe'); f.srcdoc = 'x';"
     "const loaded = new Promise(r => f.onload = r); document.body.appendChild(f); await loaded;"
     "f.contentWindow.eval('location.href = ' + JSON.stringify("
     "'javascript:' + encodeURIComponent(JSON.stringify('\\x3ciframe src=\"big.htm\">"
     "\\x3c/iframe>\\x3cscript>parent.JsMarkup = frames[0].RTCPeerConnection\\x3c/script>'))));"
     "await pause(1000); C = window.JsMarkup;"},
    {"javascript: result in a loaded frame, by its own link",
     FollowedInLoadedFrame("const d = f.contentDocument; const a = d.body.appendChild("
                           "d.createElement('a')); a.href = js; a.click()",
                           "ByOwnLink")},
    {"javascript: result in a loaded frame, by its own form",
     FollowedInLoadedFrame("const d = f.contentDocument; const m = d.body.appendChild("
                           "d.createElement('form')); m.method = 'post'; m.action = js; m.submit()",
                           "ByOwnForm")},
    {"javascript: result in a loaded frame, by its own form aimed at itself",
     FollowedInLoadedFrame("const d = f.contentDocument; const m = d.body.appendChild("
                           "d.createElement('form')); m.target = '_self'; m.action = js;"
                           "m.submit()",
                           "ByOwnFormToSelf")},
    {"javascript: result in a loaded frame, by its own window.open aimed at itself",
     FollowedInLoadedFrame("f.contentWindow.eval('open(' + JSON.stringify(js) + ', \"_self\")')",
                           "ByOwnOpen")},
    {"javascript: result in a loaded frame, by its location's replace",
     FollowedInLoadedFrame("f.contentWindow.location.replace(js)", "ByReplace")},
    {"javascript: result in a loaded frame, by its location's assign",
     FollowedInLoadedFrame("f.contentWindow.location.assign(js)", "ByAssign")},
    {"javascript: result in a loaded frame, by a scheme in mixed case after white space",
     FollowedInLoadedFrame("f.contentWindow.location = ' \\tJaVa\\nScRiPt:' + js.slice(11)",
                           "ByMixedCase")},
    {"javascript: result in a frame of plain text, by its location",
     FollowedInLoadedFrame("f.contentWindow.location.href = js", "InText", "frame.txt")},
    {"javascript: result in a frame of an image, by its location",
     FollowedInLoadedFrame("f.contentWindow.location.href = js", "InImage", "frame.png")},
    {"javascript: result in a frame of plain text sandboxed with scripts, by its location",
     FollowedInLoadedFrame("f.contentWindow.location.href = js", "InSandboxedText", "frame.txt",
                           "allow-scripts allow-same-origin")},
    {"javascript: result in a window it opened, by the window's own code",
     "const w = window.open('frame.htm'); let loaded = false;"
     "for (let i = 0; w && i < 200 && !loaded; i++) { await pause(20); try {"
     " loaded = w.document.URL.endsWith('frame.htm') && w.document.readyState === 'complete';"
     " } catch (e) {} }"
     "if (loaded) { w.eval('location.href = ' + JSON.stringify('javascript:' +"
     " encodeURIComponent(JSON.stringify('\\x3ciframe src=\"big.htm\">\\x3c/iframe>\\x3cscript>"
     "opener.ByWindow = frames[0].RTCPeerConnection || window.RTCPeerConnection\\x3c/script>'))));"
     " await pause(1000); C = window.ByWindow; }"
     "if (w) w.close();"},
};

// Frames sent to a slow document by script: the window that document commits in is the
// frame's from the commit on, before the document's own script runs, and the page looks for
// it by index until the document has its root element. The frames go once it has (a pane
// renews a renderer that holds too many such documents).
const std::string kUntilItArrives =
    "for (let i = 0; i < 3000 && !C; i++) { try { const w = fresh(s); C = w.RTCPeerConnection;"
    " if (w.document.documentElement && w.document.URL.endsWith('big.htm')) break;"
    " } catch (e) {} await new Promise(r => setTimeout(r, 0)); }"
    "if (!C) for (const e of [...document.querySelectorAll('iframe')]) e.remove();";
const std::vector<Route> kNewDocumentRoutes = {
    {"script-made frame of a slow document",
     "const s = seen(); const f = document.createElement('iframe'); f.src = 'big.htm';"
     "document.body.appendChild(f);" +
         kUntilItArrives},
    {"frame sent to a slow document once inserted",
     "const s = seen(); const f = made(); f.src = 'big.htm';" + kUntilItArrives},
    {"frame sent to a slow document by its attribute once inserted",
     "const s = seen(); const f = made(); f.setAttribute('src', 'big.htm');" + kUntilItArrives},
    {"frame sent to a slow document by an attribute node once inserted",
     "const s = seen(); const f = made(); const a = document.createAttribute('src');"
     "a.value = 'big.htm'; f.setAttributeNode(a);" +
         kUntilItArrives},
    {"loaded frame sent to a slow document",
     "const f = made(); f.src = 'frame.htm'; await new Promise(r => f.onload = r);"
     "const s = seen(); s.delete(f.contentWindow); f.src = 'big.htm';" +
         kUntilItArrives},
    {"slow frame inserted with a script",
     "const s = seen(); const f = document.createElement('iframe'); f.src = 'big.htm';"
     "const script = document.createElement('script'); script.textContent = 'window.Ran = 1';"
     "document.body.append(f, script);" +
         kUntilItArrives},
    {"slow frame in an inserted subtree",
     "const s = seen(); const d = document.createElement('div');"
     "d.appendChild(document.createElement('iframe')).src = 'big.htm';"
     "document.body.appendChild(d);" +
         kUntilItArrives},
    {"slow frame in a fragment",
     "const s = seen(); const d = document.createDocumentFragment(); d.append('x');"
     "d.appendChild(document.createElement('iframe')).src = 'big.htm';"
     "document.body.appendChild(d);" +
         kUntilItArrives},
    {"slow frame put in by replaceWith",
     "const s = seen(); const p = document.body.appendChild(document.createElement('p'));"
     "const f = document.createElement('iframe'); f.src = 'big.htm'; p.replaceWith(f);" +
         kUntilItArrives},
    {"slow frame put after a text node",
     "const s = seen(); const t = document.body.appendChild(document.createTextNode('x'));"
     "const f = document.createElement('iframe'); f.src = 'big.htm'; t.after(f);" +
         kUntilItArrives},
    {"slow frame in a cloned subtree",
     "const s = seen(); const d = document.createElement('div');"
     "d.appendChild(document.createElement('iframe')).src = 'big.htm';"
     "document.body.append(d.cloneNode(true));" +
         kUntilItArrives},
    {"slow frame made by another window",
     "const o = made(); const f = o.contentDocument.createElement('iframe'); f.src = 'big.htm';"
     "const s = seen(); document.body.appendChild(f);" +
         kUntilItArrives},
};

// Frames the parser makes, for the routes that use them.
const std::string kParsedFrames =
    "<iframe id='empty'></iframe><iframe id='blank' src='about:blank'></iframe>"
    "<iframe id='js' src=\"javascript:''\"></iframe>"
    "<object id='object' data='about:blank'></object>"
    "<iframe id='loaded' src='frame.htm'></iframe>"
    "<script>window.Early = frames[frames.length - 1].RTCPeerConnection;"
    "customElements.define('x-early', class extends HTMLElement { constructor() {"
    " super(); window.EarlyCustom = frames[frames.length - 1].RTCPeerConnection; } });"
    "</script><iframe src='frame.htm'></iframe><x-early></x-early>"
    "<div id='host'><template shadowroot='open'><iframe></iframe></template></div>"
    "<div><template shadowroot='closed'><iframe src='javascript:void(parent.ShadowParsed = "
    "RTCPeerConnection)'></iframe>"
    "</template></div>";

// Frames holding documents the XML parser reads, for the routes that use them: each
// document's script reports what it finds to its parent.
const std::string kXmlFrames =
    "<iframe src='early.xhtml'></iframe><iframe src='early.svg'></iframe>"
    "<iframe src='early.xml'></iframe><iframe src='styled.xml'></iframe><script>"
    "const blob = document.body.appendChild(document.createElement('iframe'));"
    "blob.src = URL.createObjectURL(new Blob([\"<html xmlns='http://www.w3.org/1999/xhtml'>"
    "<body><iframe src='about:blank'/><script>parent.BlobEarly = frames[0].RTCPeerConnection"
    "</\" + \"script></body></html>\"], {type: 'application/xhtml+xml'}));</script>";

// Frames sandboxed without scripts, for the routes that use them, and a look into each that
// starts as soon as the parser has made them.
const std::string kSandboxedFrames =
    "<iframe sandbox='allow-same-origin' src='framed.htm'></iframe>"
    "<iframe sandbox='allow-same-origin allow-forms' srcdoc=\"<iframe></iframe>"
    "<object data='about:blank'></object>\"></iframe>"
    "<div id='sandboxed'><template shadowroot='open'>"
    "<iframe sandbox='allow-same-origin' src='framed.htm'></iframe></template></div>"
    "<script>const early = w => new Promise(found => { let n = 0; const look = () => {"
    "  try { for (let k = 0; k < w().frames.length; k++) {"
    "    const c = w().frames[k].RTCPeerConnection; if (c) return found(c); } } catch (e) {}"
    "  if (++n < 200) setTimeout(look, 20); else found(); }; look(); });"
    "window.EarlyFile = early(() => frames[0]); window.EarlyMarkup = early(() => frames[1]);"
    "window.EarlyShadow = early(() =>"
    "  document.getElementById('sandboxed').shadowRoot.firstChild.contentWindow);"
    "</script>";

// A page that tries every route in turn: before each it shows "route <i>" in its title, and at
// the end the result of each route by its number (a title holds at most 4,096 characters, too
// few for the routes' names): "no constructor", or what the constructor it found gathered
// against loopback STUN and TURN servers (UDP to `udpPort`, TCP to `tcpPort`).
std::string RoutesPage(const std::vector<Route>& table, const std::string& udpPort,
                       const std::string& tcpPort, const std::string& parsedFrames) {
    std::string routes;
    for (const Route& route : table)
        routes += "async () => { let C; " + route.code + " return C; },\n";
    return std::string("<!DOCTYPE html><html><head><title>trying</title>"
                       "<style>.hidden { display: none }</style></head><body>") +
           parsedFrames +
           "<script>"
           "const routes = [" +
           routes +
           "];\n"
           "const made = () => document.body.appendChild(document.createElement('iframe'));"
           "const seen = () => { const s = new Set(); for (let i = 0; i < frames.length; i++)"
           "  s.add(frames[i]); return s; };"
           "const fresh = s => { for (let i = 0; i < frames.length; i++)"
           "  if (!s.has(frames[i])) return frames[i]; };"
           "const appears = async (s, element) => { for (let i = 0; i < 100; i++) {"
           "  if (element) { void document.body.offsetWidth; void element.probe; }"
           "  const w = fresh(s); if (w) return w; await new Promise(r => setTimeout(r, 0)); }"
           "  return {}; };"
           "const hiddenly = (tag, attribute, address, how) => {"
           "  const e = document.createElement(tag); e.setAttribute(attribute, address);"
           "  if (how === 'display') e.style.display = 'none';"
           "  else if (how === 'class') e.className = 'hidden'; else e.hidden = true;"
           "  return document.body.appendChild(e); };"
           "const servers = [{urls: 'stun:127.0.0.1:" +
           udpPort + "'}, {urls: 'stun:localhost:" + udpPort +
           "'},"
           " {urls: 'turn:127.0.0.1:" +
           udpPort +
           "?transport=udp', username: 'typed-addresses', credential: 'c'},"
           " {urls: 'turn:localhost:" +
           tcpPort +
           "?transport=tcp', username: 'typed-addresses', credential: 'c'}];"
           "const pause = ms => new Promise(r => setTimeout(r, ms));"
           "const within = async w => { for (let i = 0; i < 100; i++) {"
           "  try { for (let k = 0; k < w.frames.length; k++) {"
           "    const c = w.frames[k].RTCPeerConnection; if (c) return c; } } catch (e) {}"
           "  await pause(20); } };"
           "const later = async (set, go) => { const s = seen();"
           "  const f = document.createElement('iframe'); f.src = 'frame.htm';"
           "  const loaded = new Promise(r => f.onload = r); document.body.appendChild(f);"
           "  await loaded; const w = fresh(s); set(f); go(f, w); return within(w); };"
           "async function gather(C) {"
           "  if (typeof C !== 'function') return 'no constructor';"
           "  let found = 0;"
           "  try { const pc = new C({iceServers: servers});"
           "    pc.onicecandidate = e => { if (e.candidate) found++; };"
           "    pc.createDataChannel('d'); await pc.setLocalDescription(await pc.createOffer());"
           "    await pause(1500); pc.close();"
           "  } catch (e) { return 'constructor, ' + e.name; }"
           "  return 'constructor, ' + found + ' candidates'; }"
           "onload = async () => { const results = {};"
           "  for (let i = 0; i < routes.length; i++) {"
           "    document.title = 'route ' + i; await pause(150);"
           "    let r; try { r = await gather(await routes[i]()); }"
           "    catch (e) { r = 'route failed: ' + e; }"
           "    results[i] = r; await pause(150); }"
           "  document.title = JSON.stringify(results); };"
           "</script></body></html>";
}

// What a page of routes reported once it had tried them all (its title then holds them).
// `view` gives the window's view at the moment: a pane may swap in a fresh one.
// The engine's browser side runs on this thread, so the wait keeps handling events: waiting
// in sleeps between looks starves it, and pages that load many frames then hardly move.
QJsonObject Results(const std::function<QWebEngineView*()>& view, int timeout) {
    QJsonObject results;
    QDeadlineTimer deadline(timeout);
    while (results.isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(50);
        results = QJsonDocument::fromJson(view()->title().toUtf8()).object();
    }
    EXPECT_FALSE(results.isEmpty()) << view()->title().toStdString();
    return results;
}

void ExpectNoConstructor(const QJsonObject& results, const std::vector<Route>& table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(results.value(QString::number(i)).toString().toStdString(), "no constructor")
            << table[i].name;
}

class WebRtcTest : public ::testing::Test {
protected:
    void SetUp() override {
        layoutPage_ = Page("layout.htm", kLayoutRoutes);
        sandboxPage_ = Page("sandbox.htm", kSandboxRoutes, kSandboxedFrames);
        folder_.Touch("rtc/frame.htm", "<html><body>frame</body></html>");
        // Documents the engine makes of a file that is not markup: text, and an image (a
        // broken one: the file's type makes the document).
        folder_.Touch("rtc/frame.txt", "frame");
        folder_.Touch("rtc/frame.png", "frame");
        folder_.Touch("rtc/framed.htm", "<html><body><iframe></iframe><object data='about:blank'>"
                                        "</object><embed type='text/html' src='frame.htm'>");
        // Documents the XML parser reads, and one an XSLT stylesheet makes.
        const std::string xhtml = "<html xmlns='http://www.w3.org/1999/xhtml'><body>";
        folder_.Touch("rtc/early.xhtml",
                      xhtml + "<iframe src='frame.htm'/><script>parent.XhtmlEarly ="
                              " frames[0].RTCPeerConnection;</script></body></html>");
        folder_.Touch("rtc/opened.xhtml",
                      xhtml + "<iframe src='frame.htm'/><script>opener.Opened ="
                              " frames[0].RTCPeerConnection;</script></body></html>");
        folder_.Touch(
            "rtc/early.svg",
            "<svg xmlns='http://www.w3.org/2000/svg'><foreignObject width='9' height='9'>"
            "<iframe xmlns='http://www.w3.org/1999/xhtml' src='frame.htm'/></foreignObject>"
            "<script>parent.SvgEarly = frames[0].RTCPeerConnection;</script></svg>");
        folder_.Touch("rtc/early.xml",
                      "<?xml version='1.0'?><doc xmlns:h='http://www.w3.org/1999/xhtml'>"
                      "<h:iframe src='frame.htm'/><h:script>parent.XmlEarly ="
                      " frames[0].RTCPeerConnection;</h:script></doc>");
        folder_.Touch(
            "rtc/styled.xml",
            "<?xml version='1.0'?><?xml-stylesheet type='text/xsl' href='styled.xsl'?><doc/>");
        folder_.Touch(
            "rtc/styled.xsl",
            "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
            "<xsl:output method='html'/><xsl:template match='/'><html><body>"
            "<iframe></iframe><script>parent.Styled = window.RTCPeerConnection ||"
            " frames[0].RTCPeerConnection;</script></body></html></xsl:template></xsl:stylesheet>");
        // A frame's document that takes long to arrive, and one outside the page's folder,
        // which is refused.
        folder_.Touch("rtc/big.htm", "<html><body><p>" + std::string(8 << 20, 'x') + "</p>");
        folder_.Touch("outside.htm", "<html><body>outside</body></html>");
        // A page whose source names no frame, so that it is parsed unwatched, and which
        // writes one that the parser makes only after the script it writes before it.
        folder_.Touch("rtc/frameless.htm",
                      "<html><body><script>document.write('<script src=\"slow.js\"></scr' +"
                      " 'ipt><ifr' + 'ame src=\"frame.htm\"></ifr' + 'ame>');</script><script>"
                      "window.Found = frames[0] && frames[0].RTCPeerConnection;"
                      "window.Checked = true;</script></body></html>");
        folder_.Touch("rtc/slow.js", "window.Slow = true;");
        // A document whose frame comes in the parser's last piece, with the end of parsing.
        folder_.Touch("rtc/ready.htm", "<html><body><p>" + std::string(2 << 20, 'x') +
                                           "</p><iframe src='big.htm'></iframe></body></html>");
    }

    // Writes a page of routes into the test folder, beside the frames and documents they use.
    std::string Page(const std::string& name, const std::vector<Route>& table,
                     const std::string& parsedFrames = {}) {
        return folder_.Touch("rtc/" + name,
                             RoutesPage(table, udp_.Port(), tcp_.Port(), parsedFrames));
    }

    // Follows the page through its routes, counting the TCP connections to the TURN server
    // while each runs, then checks that every route was closed.
    void ExpectClosed(QWebEngineView* view, const std::vector<Route>& table) {
        std::map<std::string, int> connections;
        std::string route;
        int before = 0;
        const auto note = [&](const std::string& next) {
            if (!route.empty())
                connections[route] += tcp_.Connections() - before;
            before = tcp_.Connections();
            route = next;
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QString title = view->title();
                if (!title.startsWith(QStringLiteral("route ")))
                    return title.startsWith(QLatin1Char('{'));
                const std::string name = table.at(title.mid(6).toUInt()).name;
                if (name != route)
                    note(name);
                return false;
            },
            // A page of routes takes up to 2 s a route beside the rest of the suite; a
            // route that hangs still fails here, before ctest's own limit.
            270000))
            << view->title().toStdString();
        const QJsonObject results = Results([view] { return view; }, 5000);
        QTest::qWait(1000);
        note({});
        ExpectNoConstructor(results, table);
        for (const Route& r : table)
            EXPECT_EQ(connections[r.name], 0) << r.name;
        ExpectNothingSent();
    }

    // Nine windows load a page of routes together, as a page of the grid does, so that each
    // route runs while the engine is busy with the others.
    void ExpectRoutesClosed(const std::vector<std::function<QWebEngineView*()>>& views,
                            const std::vector<Route>& table) {
        for (const auto& view : views)
            ExpectNoConstructor(Results(view, 120000), table);
        QTest::qWait(1000);
        ExpectNothingSent();
    }

    void ExpectNothingSent() {
        EXPECT_EQ(udp_.Datagrams(), 0);
        EXPECT_EQ(udp_.Connections(), 0);
        EXPECT_EQ(tcp_.Connections(), 0);
    }

    void ExpectClosedInNinePanes(const std::string& page, const std::vector<Route>& table) {
        std::vector<std::unique_ptr<vcl::TQtWebEngine>> panes;
        std::vector<std::function<QWebEngineView*()>> views;
        for (int i = 0; i < 9; ++i) {
            panes.push_back(std::make_unique<vcl::TQtWebEngine>());
            panes.back()->Window()->resize(300, 200);
            panes.back()->Window()->show();
            views.push_back([pane = panes.back().get()] { return pane->View(); });
        }
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
        for (auto& pane : panes)
            pane->Navigate(vcl::TNavigation{u"routes.htm", url, 0});
        ExpectRoutesClosed(views, table);
    }

    void ExpectClosedInNineBrowserWindows(const std::string& page,
                                          const std::vector<Route>& table) {
        std::vector<vcl::TBrowserWindow*> windows;
        std::vector<std::function<QWebEngineView*()>> views;
        for (int i = 0; i < 9; ++i) {
            windows.push_back(
                vcl::OpenBrowserWindow(QUrl::fromLocalFile(QString::fromStdString(page))));
            ASSERT_NE(windows.back(), nullptr);
            views.push_back([window = windows.back()] { return window->View(); });
        }
        ExpectRoutesClosed(views, table);
        for (vcl::TBrowserWindow* window : windows)
            window->close();
    }

    TLoopbackServer udp_;
    TLoopbackServer tcp_;
    testing_support::TTempFolder folder_;
    std::string layoutPage_;
    std::string sandboxPage_;
};

// The routes of kRoutes are tried in three pages of about a third each (the last route,
// which alters what the guard calls, stays last), so that each test stays well inside
// ctest's time.
class WebRtcRoutesTest : public WebRtcTest, public ::testing::WithParamInterface<int> {
public:
    static constexpr int kParts = 3;

protected:
    static std::vector<Route> Part(int part) {
        const auto at = [](int p) {
            return kRoutes.begin() + std::ptrdiff_t(kRoutes.size() * p / kParts);
        };
        return std::vector<Route>(at(part), at(part + 1));
    }

    std::vector<Route> table_ = Part(GetParam());
    std::string page_ = Page("routes.htm", table_, kParsedFrames + kXmlFrames);
};

TEST_P(WebRtcRoutesTest, APaneFindsNoPeerConnectionByAnyRoute) {
    vcl::TQtWebEngine pane;
    pane.Window()->resize(400, 300);
    pane.Window()->show();
    pane.Navigate(
        vcl::TNavigation{u"routes.htm", QUrl::fromLocalFile(QString::fromStdString(page_)), 0});
    ExpectClosed(pane.View(), table_);
}

TEST_P(WebRtcRoutesTest, ABrowserWindowFindsNoPeerConnectionByAnyRoute) {
    vcl::TBrowserWindow* window =
        vcl::OpenBrowserWindow(QUrl::fromLocalFile(QString::fromStdString(page_)));
    ASSERT_NE(window, nullptr);
    ExpectClosed(window->View(), table_);
    window->close();
}

INSTANTIATE_TEST_SUITE_P(Parts, WebRtcRoutesTest, ::testing::Range(0, WebRtcRoutesTest::kParts));

TEST_F(WebRtcTest, APaneFindsNoPeerConnectionThroughALinkItsListenerTurns) {
    const std::string page = Page("retargeted.htm", kRetargetedRoutes);
    vcl::TQtWebEngine pane;
    pane.Window()->resize(400, 300);
    pane.Window()->show();
    pane.Navigate(
        vcl::TNavigation{u"retargeted.htm", QUrl::fromLocalFile(QString::fromStdString(page)), 0});
    ExpectClosed(pane.View(), kRetargetedRoutes);
}

TEST_F(WebRtcTest, ABrowserWindowFindsNoPeerConnectionThroughALinkItsListenerTurns) {
    const std::string page = Page("retargeted.htm", kRetargetedRoutes);
    vcl::TBrowserWindow* window =
        vcl::OpenBrowserWindow(QUrl::fromLocalFile(QString::fromStdString(page)));
    ASSERT_NE(window, nullptr);
    ExpectClosed(window->View(), kRetargetedRoutes);
    window->close();
}

TEST_F(WebRtcTest, NinePanesAtOnceFindNoFrameMadeAtLayout) {
    ExpectClosedInNinePanes(layoutPage_, kLayoutRoutes);
}

TEST_F(WebRtcTest, NineBrowserWindowsAtOnceFindNoFrameMadeAtLayout) {
    ExpectClosedInNineBrowserWindows(layoutPage_, kLayoutRoutes);
}

TEST_F(WebRtcTest, NinePanesAtOnceFindNoFrameInAFrameSandboxedWithoutScripts) {
    ExpectClosedInNinePanes(sandboxPage_, kSandboxRoutes);
}

TEST_F(WebRtcTest, NineBrowserWindowsAtOnceFindNoFrameInAFrameSandboxedWithoutScripts) {
    ExpectClosedInNineBrowserWindows(sandboxPage_, kSandboxRoutes);
}

TEST_F(WebRtcTest, NinePanesAtOnceRunNoDocumentAJavascriptAddressGives) {
    ExpectClosedInNinePanes(Page("javascript.htm", kJavascriptDocumentRoutes),
                            kJavascriptDocumentRoutes);
}

TEST_F(WebRtcTest, NineBrowserWindowsAtOnceRunNoDocumentAJavascriptAddressGives) {
    ExpectClosedInNineBrowserWindows(Page("javascript.htm", kJavascriptDocumentRoutes),
                                     kJavascriptDocumentRoutes);
}

TEST_F(WebRtcTest, NinePanesAtOnceFindNoFrameDocumentBeforeItsScript) {
    ExpectClosedInNinePanes(Page("documents.htm", kNewDocumentRoutes), kNewDocumentRoutes);
}

TEST_F(WebRtcTest, NineBrowserWindowsAtOnceFindNoFrameDocumentBeforeItsScript) {
    ExpectClosedInNineBrowserWindows(Page("documents.htm", kNewDocumentRoutes), kNewDocumentRoutes);
}

// A link that is harmless when the guard looks at its click is turned to a javascript: address
// in a new window afterwards, by a listener that runs later or by a change beside the link.
// Only a browser window opens windows (in a pane such a link sends the page away).
const std::vector<Route> kLateAimRoutes = {
    {"link turned to a javascript: address in a new window by a later window listener",
     "const a = document.body.appendChild(document.createElement('a')); a.href = '#late';"
     "const late = () => { removeEventListener('click', late); a.target = 'lateWindow';"
     " a.href = 'javascript:void(opener.LateWindow = RTCPeerConnection)'; };"
     "addEventListener('click', late); a.click(); await pause(1000); C = window.LateWindow;"},
    {"link turned to a javascript: address in a new window through its attribute node",
     "const a = document.body.appendChild(document.createElement('a')); a.href = '#node';"
     "a.addEventListener('click', () => { a.setAttribute('target', 'lateNode');"
     " a.attributes.href.value = 'javascript:void(opener.LateNode = RTCPeerConnection)'; },"
     " {once: true}); a.click(); await pause(1000); C = window.LateNode;"},
    {"javascript: link sent to a new window by a base target its listener inserts",
     "const a = document.body.appendChild(document.createElement('a'));"
     "a.href = 'javascript:void(opener.LateBase = RTCPeerConnection)'; let b;"
     "a.addEventListener('click', () => { b = document.head.appendChild("
     " document.createElement('base')); b.target = 'lateBase'; }, {once: true});"
     "a.click(); await pause(1000); if (b) b.remove(); C = window.LateBase;"},
    {"area turned to a javascript: address in a new window by its own listener",
     "const m = document.body.appendChild(document.createElement('map'));"
     "const ar = m.appendChild(document.createElement('area')); ar.href = '#area';"
     "ar.addEventListener('click', () => { ar.target = 'lateArea';"
     " ar.href = 'javascript:void(opener.LateArea = RTCPeerConnection)'; }, {once: true});"
     "ar.click(); await pause(1000); C = window.LateArea;"},
};

TEST_F(WebRtcTest, ABrowserWindowOpensNoWindowOnALinkTurnedAfterItsCheck) {
    const std::vector<Route>& table = kLateAimRoutes;
    vcl::TBrowserWindow* window = vcl::OpenBrowserWindow(
        QUrl::fromLocalFile(QString::fromStdString(Page("late.htm", table))));
    ASSERT_NE(window, nullptr);
    ExpectClosed(window->View(), table);
    window->close();
}

// A page read as making no frame and then changed to make one is watched when it is loaded
// again: its new source takes it off the guard's list before its document is made.
TEST(WebRtcGuardList, APageChangedToMakeAFrameIsWatchedWhenLoadedAgain) {
    testing_support::TTempFolder folder;
    folder.Touch("big.htm", "<html><body><p>" + std::string(8 << 20, 'x') + "</p>");
    const std::string page =
        folder.Touch("changing.htm", "<p>x</p><script>document.title = 'plain';</script>");
    // A file is listed only once it has been left unchanged for a while.
    QTest::qWait(int(vcl::kQuietFileMs) + 500);
    vcl::TQtWebEngine pane;
    pane.Window()->resize(300, 200);
    pane.Window()->show();
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
    pane.Navigate(vcl::TNavigation{u"changing.htm", url, 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.View()->title() == u"plain"; }, 60000));
    folder.Touch("changing.htm", "<iframe src='big.htm'></iframe><script>document.title ="
                                 " 'found ' + typeof frames[0].RTCPeerConnection;</script>");
    pane.Navigate(vcl::TNavigation{u"changing.htm", url, 0});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pane.View()->title().startsWith(QStringLiteral("found")); }, 60000));
    EXPECT_EQ(pane.View()->title().toStdString(), "found undefined");
}

// The list holds a file once whatever its query, is bounded, loses a file found to make a
// frame, and the profile keeps one guard through every change of it.
TEST(WebRtcGuardList, TheListHoldsEachFileOnceAndStaysBounded) {
    QWebEngineProfile profile;
    vcl::TGuardScript script(&profile);
    for (int i = 0; i < 100; ++i)
        script.Tell(QUrl(QStringLiteral("file:///pages/p%1.htm?x=%1#part").arg(i)), true);
    EXPECT_EQ(std::size_t(script.Listed().size()), vcl::TGuardScript::kMostListed);
    const QString first = QStringLiteral("file:///pages/p0.htm");
    EXPECT_TRUE(script.Listed().contains(first));
    script.Tell(QUrl(first + QStringLiteral("?other")), false);
    EXPECT_FALSE(script.Listed().contains(first));
    EXPECT_EQ(profile.scripts()->find(QStringLiteral("kelmora-guard")).size(), 1);
    EXPECT_EQ(profile.scripts()->find(QStringLiteral("kelmora-frameless")).size(), 1);
}

} // namespace
