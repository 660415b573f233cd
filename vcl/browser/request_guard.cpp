#include "vcl/browser/request_guard.h"

#include "vcl/browser/file_reach.h"
#include "vcl/browser/page_policy.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace vcl {

void TRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    // Whatever asked for it, a pipe or a device is never handed to the engine's loader.
    if (IsSpecialLocalFile(info.requestUrl())) {
        info.block(true);
        return;
    }
    const bool wholePage = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    // What a page loads for itself stays within its reach: its own folder, its own help files.
    if (!wholePage && !WithinReach(info.firstPartyUrl(), info.requestUrl())) {
        info.block(true);
        return;
    }
    if (scope_ == TScope::AllButWholePages && wholePage)
        return;
    // A page's requests name the page as their first party; so does a whole-page load that a
    // page starts (a link, a refresh, a form), while the program's own loads name themselves.
    if (IsRemoteUrl(info.requestUrl()) && !IsRemoteUrl(info.firstPartyUrl()))
        info.block(true);
}

namespace {

// The profile's one document script, run in the page's own world at the creation of every
// document that loads. It guards the document's window and every same-origin window the page
// can reach from it, before the page can use that window. The engine runs no script of ours
// in a frame whose document never loads (a frame a script makes and uses at once, one written
// with document.open/write, a window opened empty, the empty document a frame holds until its
// own arrives), so the script that does run guards such windows itself as they appear.
//
// A guarded window has no peer connections and no WebTransport when its document is not a web
// page (they open sockets that no request check sees), and its console's functions do nothing
// (a page that logs without end would otherwise fill the program with messages nobody reads).
//
// Windows appear to the page by these ways, each covered:
// - a frame's element hands out its window or document (contentWindow, contentDocument,
//   getSVGDocument) and window.open its new window: these are wrapped in every realm;
// - a frame a script inserts can be reached by its index in window.frames or by its name:
//   every function and setter of a realm that inserts nodes or markup guards the frames of
//   the document it inserted into before it returns (a synchronous mutation event would do
//   the same, but the engine's dispatch of one per insertion makes building a document
//   several times slower), and a capturing 'load' listener guards those whose empty document
//   loads during the insertion, before their own load listeners run;
// - a frame the parser makes is reached by a script that follows it: while the document is
//   parsed, a mutation observer guards it at the microtask checkpoint the parser passes
//   before every script and custom element it runs; within document.write, which runs both
//   at once, the markup is written in pieces that end before each of them.
// Frames in shadow trees are no window's indexed or named children, so only their elements
// hand them out. document.open removes a document's listeners: they are added again after it.
// Nothing the script calls once the page has run is looked up anew, and the pieces it puts in
// place cannot be reconfigured, so a page cannot take them apart.
constexpr char16_t kGuardScript[] = uR"JS((() => {
  const { defineProperty, getOwnPropertyDescriptor: describe, getOwnPropertyNames } = Object;
  const { apply } = Reflect;
  // uncurry(f)(x, ...a) calls f on x with a, and is not looked up again when called.
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const getter = (object, name) => uncurry(describe(object, name).get);
  const documentOf = getter(window, 'document');
  const childCountOf = getter(window, 'length');
  const registryOf = getter(window, 'customElements');
  const viewOf = getter(Document.prototype, 'defaultView');
  const urlOf = getter(Document.prototype, 'URL');
  const stateOf = getter(Document.prototype, 'readyState');
  const targetOf = getter(Event.prototype, 'target');
  const nodeTypeOf = getter(Node.prototype, 'nodeType');
  const ownerOf = getter(Node.prototype, 'ownerDocument');
  const localNameOf = getter(Element.prototype, 'localName');
  const firstChildOf = getter(Element.prototype, 'firstElementChild');
  const countOf = getter(NodeList.prototype, 'length');
  const startOf = getter(AbstractRange.prototype, 'startContainer');
  const select = uncurry(Element.prototype.querySelectorAll);
  const selectInFragment = uncurry(DocumentFragment.prototype.querySelectorAll);
  const selectInDocument = uncurry(Document.prototype.querySelectorAll);
  const listen = uncurry(EventTarget.prototype.addEventListener);
  const Observer = MutationObserver;
  const observe = uncurry(MutationObserver.prototype.observe);
  const disconnect = uncurry(MutationObserver.prototype.disconnect);
  const startsWith = uncurry(String.prototype.startsWith);
  const toLowerCase = uncurry(String.prototype.toLowerCase);
  const indexOf = uncurry(String.prototype.indexOf);
  const slice = uncurry(String.prototype.slice);
  const charCodeAt = uncurry(String.prototype.charCodeAt);
  const text = String;
  const isIn = uncurry(WeakSet.prototype.has);
  const put = uncurry(WeakSet.prototype.add);
  const guarded = new WeakSet();  // documents
  const customised = new WeakSet();  // custom element registries that define elements
  const frameKinds = { __proto__: null, iframe: 0, frame: 1, object: 2, embed: 3 };
  const windowOf = [getter(HTMLIFrameElement.prototype, 'contentWindow'),
                    getter(HTMLFrameElement.prototype, 'contentWindow'),
                    getter(HTMLObjectElement.prototype, 'contentWindow')];
  const sockets = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel',
                   'RTCIceTransport', 'WebTransport'];
  const none = () => {};

  const fix = (object, name, value, writable) => {
    try {
      defineProperty(object, name, { __proto__: null, value, writable, configurable: false });
    } catch (e) {}
  };

  // Guards a window, or the window of a document.
  const reach = found => {
    if (found === null || typeof found !== 'object') return;
    let view = found;
    try { view = viewOf(found); } catch (e) {}
    if (view) guard(view);
  };
  const reachChildren = view => {
    let count = 0;
    try { count = childCountOf(view); } catch (e) {}
    for (let i = 0; i < count; i++) guard(view[i]);
  };
  // Guards the window of a frame's element. The engine makes an object's or embed's frame
  // at the next layout; reading a property the element lacks makes it at once.
  const reachFrame = element => {
    try {
      const kind = frameKinds[localNameOf(element)];
      if (kind === undefined) return;
      if (kind >= 2) void element['kelmora-frame'];
      if (kind < 3) reach(windowOf[kind](element));
      else reachChildren(viewOf(ownerOf(element)));
    } catch (e) {}
  };
  const onLoad = event => { try { reachFrame(targetOf(event)); } catch (e) {} };
  // Adding a listener twice adds it once, so this is also what runs after document.open.
  const watch = (view, doc) => {
    try { listen(view, 'load', onLoad, true); } catch (e) {}
    try { listen(doc, 'load', onLoad, true); } catch (e) {}
  };
  // The parser makes a frame without telling anyone, and a script that follows can reach it
  // by index; the observer's callback comes at the microtask checkpoint before that script
  // runs, and guards the window's frames then. (An object or embed the parser makes gets its
  // frame later, as below for those a script inserts hidden.)
  const watchParser = (view, doc) => {
    try {
      if (stateOf(doc) !== 'loading') return;
      const observer = new Observer(() => reachChildren(view));
      observe(observer, doc, { __proto__: null, childList: true, subtree: true });
      listen(doc, 'DOMContentLoaded', () => {
        disconnect(observer);
        reachChildren(view);
      }, { __proto__: null, capture: true, once: true });
    } catch (e) {}
  };
  const rewatch = doc => {
    try {
      const view = viewOf(doc);
      if (!view) return;
      watch(view, doc);
      reachChildren(view);
    } catch (e) {}
  };

  const replaceAccessor = (proto, name, original, get, set) => {
    try {
      defineProperty(proto, name, { __proto__: null, get, set,
                                    enumerable: original.enumerable, configurable: false });
    } catch (e) {}
  };
  // A realm's getters and methods that hand out windows, replaced by ones that guard them.
  const wrapGetter = (proto, name) => {
    const original = proto && describe(proto, name);
    if (!original || !original.get) return;
    const get = original.get;
    const wrapped = describe({
      get [name]() { const found = apply(get, this, []); reach(found); return found; },
    }, name).get;
    replaceAccessor(proto, name, original, wrapped, original.set);
  };
  // A realm's method replaced by one that calls it and then after(result, this, arguments,
  // state), where state is what before(arguments) returned before the call, if given.
  const wrapMethod = (object, name, after, before) => {
    const original = object && object[name];
    if (typeof original !== 'function') return;
    const wrapped = {
      [name]() {
        const state = before ? before(arguments) : undefined;
        const result = apply(original, this, arguments);
        after(result, this, arguments, state);
        return result;
      },
    }[name];
    fix(object, name, wrapped, true);
  };
  // Where the next piece of written markup begins: at the next script, or at the next element
  // once the document's window defines custom elements.
  const nextPiece = (doc, markup, from) => {
    let everyElement = false;
    try { everyElement = isIn(customised, registryOf(viewOf(doc))); }
    catch (e) {}
    for (let at = indexOf(markup, '<', from); at >= 0;
         at = indexOf(markup, '<', at + 1)) {
      if (everyElement) {
        const c = charCodeAt(markup, at + 1) | 32;
        if (c >= 97 && c <= 122) return at;
      } else if (toLowerCase(slice(markup, at + 1, at + 7)) === 'script') {
        return at;
      }
    }
    return -1;
  };
  const wrapWrite = (documents, name) => {
    const original = documents && documents[name];
    const write = documents && documents.write;
    if (typeof original !== 'function' || typeof write !== 'function') return;
    const wrapped = {
      [name]() {
        let markup = '';
        for (let i = 0; i < arguments.length; i++) {
          if (typeof arguments[i] === 'symbol') return apply(original, this, arguments);
          markup += text(arguments[i]);
        }
        let from = 0;
        for (let at = nextPiece(this, markup, 1); at > 0; at = nextPiece(this, markup, at + 1)) {
          apply(write, this, [slice(markup, from, at)]);
          rewatch(this);
          from = at;
        }
        const result = apply(original, this, [slice(markup, from)]);
        rewatch(this);
        return result;
      },
    }[name];
    fix(documents, name, wrapped, true);
  };
  // Insertions: after each, the frames of the document inserted into are guarded by index
  // before the inserting script goes on; objects and embeds among the inserted nodes (looked
  // for before the insertion, which empties a fragment) have their frames made first. Nodes
  // inserted into fragments and shadow roots make no frames a window lists, and only
  // insertions into a document's tree do.
  const objects = 'object,embed';
  const collect = (list, node) => {
    try {
      const type = nodeTypeOf(node);
      if (type === 11) {
        const found = selectInFragment(node, objects);
        for (let i = 0, n = countOf(found); i < n; i++) list[list.length++] = found[i];
      } else if (type === 1) {
        const kind = frameKinds[localNameOf(node)];
        if (kind === 2 || kind === 3) list[list.length++] = node;
        if (firstChildOf(node) === null) return;
        const found = select(node, objects);
        for (let i = 0, n = countOf(found); i < n; i++) list[list.length++] = found[i];
      }
    } catch (e) {}
  };
  // The document a node belongs to (a range's: its start's).
  const documentOfTarget = target => {
    let node = target;
    try { nodeTypeOf(node); } catch (e) { node = startOf(target); }
    return ownerOf(node) || node;
  };
  const settle = (target, list) => {
    for (let i = 0; i < list.length; i++) reachFrame(list[i]);
    try {
      const view = viewOf(documentOfTarget(target));
      if (view && childCountOf(view) > 0) reachChildren(view);
    } catch (e) {}
  };
  // After markup is inserted, every object and embed of the document is looked at, if the
  // markup may hold one.
  const settleMarkup = (target, markup) => {
    const list = { __proto__: null, length: 0 };
    try {
      const lower = toLowerCase(text(markup));
      if (indexOf(lower, '<object') >= 0 || indexOf(lower, '<embed') >= 0) {
        const found = selectInDocument(documentOfTarget(target), objects);
        for (let i = 0, n = countOf(found); i < n; i++) list[list.length++] = found[i];
      }
    } catch (e) {}
    settle(target, list);
  };
  // The objects and embeds among the first `nodes` arguments (all of them when negative).
  const collectArguments = nodes => args => {
    const list = { __proto__: null, length: 0 };
    const n = nodes < 0 ? args.length : nodes;
    for (let i = 0; i < n && i < args.length; i++) collect(list, args[i]);
    return list;
  };
  const settleInserted = (result, target, args, list) => settle(target, list);
  const wrapInsertion = (object, name, nodes) =>
    wrapMethod(object, name, settleInserted, collectArguments(nodes));
  const wrapMarkupMethod = (object, name, at) =>
    wrapMethod(object, name, (result, target, args) => settleMarkup(target, args[at]));
  const wrapSetter = (proto, name, markup) => {
    const original = proto && describe(proto, name);
    if (!original || !original.set) return;
    const set = original.set;
    const wrapped = describe({
      set [name](value) {
        const list = { __proto__: null, length: 0 };
        if (!markup) collect(list, value);
        apply(set, this, [value]);
        if (markup) settleMarkup(this, value); else settle(this, list);
      },
    }, name).set;
    replaceAccessor(proto, name, original, original.get, wrapped);
  };
  const wrapInsertions = view => {
    const node = view.Node && view.Node.prototype;
    wrapInsertion(node, 'appendChild', 1);
    wrapInsertion(node, 'insertBefore', 1);
    wrapInsertion(node, 'replaceChild', 1);
    const parents = [view.Element, view.Document];
    for (let i = 0; i < parents.length; i++) {
      const proto = parents[i] && parents[i].prototype;
      wrapInsertion(proto, 'append', -1);
      wrapInsertion(proto, 'prepend', -1);
      wrapInsertion(proto, 'replaceChildren', -1);
    }
    const children = [view.Element, view.CharacterData, view.DocumentType];
    for (let i = 0; i < children.length; i++) {
      const proto = children[i] && children[i].prototype;
      wrapInsertion(proto, 'before', -1);
      wrapInsertion(proto, 'after', -1);
      wrapInsertion(proto, 'replaceWith', -1);
    }
    const element = view.Element && view.Element.prototype;
    wrapInsertion(element, 'insertAdjacentElement', 2);
    wrapMarkupMethod(element, 'insertAdjacentHTML', 1);
    wrapSetter(element, 'innerHTML', true);
    wrapSetter(element, 'outerHTML', true);
    const range = view.Range && view.Range.prototype;
    wrapInsertion(range, 'insertNode', 1);
    wrapInsertion(range, 'surroundContents', 1);
    const documents = view.Document && view.Document.prototype;
    wrapMarkupMethod(documents, 'execCommand', 2);
    wrapSetter(documents, 'body', false);
    const table = view.HTMLTableElement && view.HTMLTableElement.prototype;
    wrapSetter(table, 'caption', false);
    wrapSetter(table, 'tHead', false);
    wrapSetter(table, 'tFoot', false);
  };
  const wrapRealm = view => {
    wrapInsertions(view);
    const owners = ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement'];
    for (let i = 0; i < owners.length; i++) {
      const type = view[owners[i]];
      wrapGetter(type && type.prototype, 'contentWindow');
      wrapGetter(type && type.prototype, 'contentDocument');
    }
    const svgOwners = ['HTMLIFrameElement', 'HTMLObjectElement', 'HTMLEmbedElement'];
    for (let i = 0; i < svgOwners.length; i++) {
      const type = view[svgOwners[i]];
      wrapMethod(type && type.prototype, 'getSVGDocument', reach);
    }
    wrapMethod(view, 'open', reach);
    const documents = view.Document && view.Document.prototype;
    wrapMethod(documents, 'open', (found, doc) => { reach(found); rewatch(doc); });
    wrapWrite(documents, 'write');
    wrapWrite(documents, 'writeln');
    const registries = view.CustomElementRegistry && view.CustomElementRegistry.prototype;
    wrapMethod(registries, 'define', (found, registry) => put(customised, registry));
  };

  const guard = view => {
    let doc;
    try { doc = documentOf(view); } catch (e) { return; }  // another origin's
    if (!doc || isIn(guarded, doc)) return;
    put(guarded, doc);
    const url = urlOf(doc);
    if (!startsWith(url, 'http:') && !startsWith(url, 'https:'))
      for (let i = 0; i < sockets.length; i++) try { delete view[sockets[i]]; } catch (e) {}
    try {
      const console = view.console;
      const names = getOwnPropertyNames(console);
      for (let i = 0; i < names.length; i++)
        if (typeof console[names[i]] === 'function') fix(console, names[i], none, false);
    } catch (e) {}
    try { wrapRealm(view); } catch (e) {}
    watch(view, doc);
  };

  guard(window);
  watchParser(window, document);
})();)JS";

} // namespace

void GuardProfile(QWebEngineProfile* profile) {
    // An address of a scheme the engine does not serve would go to the system's opener.
    profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    profile->setUrlRequestInterceptor(
        new TRequestGuard(TRequestGuard::TScope::AllButWholePages, profile));
    QWebEngineScript script;
    script.setName(QStringLiteral("kelmora-guard"));
    script.setSourceCode(QString::fromUtf16(kGuardScript));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    profile->scripts()->insert(script);
}

} // namespace vcl
