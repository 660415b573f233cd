// The profile's one document script, run in the page's own world at the creation of every
// document that loads. It guards the document's window and every same-origin window the page
// can reach from it, before the page can use that window. The engine runs no script of ours
// in a frame whose document never loads (a frame a script makes and uses at once, one written
// with document.open/write, a window opened empty, the empty document a frame holds until its
// own arrives), so the script that does run guards such windows itself as they appear.
//
// A guarded window of a document that is not a web page has no peer connections (they open
// sockets that no request check sees) and no BroadcastChannel (every local document has the
// engine's one local origin, so its channels would reach other folders' pages), and its
// document may hold no plugin content: the document's own content security policy says
// "object-src 'none'", so no <object> or <embed> ever gets a frame (the engine would make
// one at a later layout, when nothing of ours runs) and each shows its fallback content
// instead. The same policy keeps a javascript: address from replacing a guarded window's
// document with its string result (confineAddresses). Every guarded window's console
// functions do nothing (a page that logs without end would otherwise fill the program with
// messages nobody reads).
//
// Frames appear to the page by these ways, each covered:
// - a frame's element hands out its window or document (contentWindow, contentDocument,
//   getSVGDocument) and window.open its new window: these are wrapped in every realm;
// - a frame a script inserts can be reached by its index in window.frames or by its name:
//   every function and setter of a realm that inserts nodes or markup guards the frames of
//   the window it inserted into before it returns, and a capturing 'load' listener guards
//   those whose empty document loads during the insertion, before their own load listeners;
//   where page code can run within the insertion (an inserted script, a custom element's
//   reactions, a mutation event's listener), the frames' elements among inserted nodes go in
//   without their address for the moment of the insertion, so that their empty documents
//   load then too, before that code; and once a page listens for mutation events, the window
//   guards its frames in the capturing phase of each, before the page's listeners (markup
//   insertions), as it does within a markup insertion in a window that defines custom
//   elements;
// - a frame the parser makes is reached by a script that follows it: while the document is
//   parsed, a mutation observer guards it at the microtask checkpoint the parser passes
//   before every script and custom element it runs; within document.write, which runs both
//   at once, the markup is written in pieces that end before each of them. The observer
//   makes every later change of its document slower, so a document whose source the
//   program read and found to make no frame goes without it (offerListing), until markup
//   written into it can make one.
// - a frame sent to another address gets a new window for that document, which is not
//   guarded until the document's root element is made: such a frame is made anew instead.
// Frames in shadow trees are no window's indexed or named children: every shadow root is
// watched, and the frames that come into it are guarded before any task can run code in them.
// A javascript: address runs in the window it is followed in, whatever document that holds, so
// a link or form follows one only in its own document's window.
// document.open removes a document's listeners: they are added again after it.
// Nothing the script calls once the page has run is looked up anew, and the pieces it puts in
// place cannot be reconfigured, so a page cannot take them apart.
(() => {
  'use strict';
  const { defineProperty, getOwnPropertyDescriptor: describe, getOwnPropertyNames } = Object;
  const { apply } = Reflect;
  // uncurry(f)(x, ...a) calls f on x with a, and is not looked up again when called.
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const getter = (object, name) => uncurry(describe(object, name).get);
  // A window's document is read as the page reads it: the property is the window's own and
  // cannot be changed, and taking its getter out would make the engine read it the slow way
  // for every `document` in the page's own scripts (a fifth more time for a page that makes
  // its elements in a loop).
  const documentOf = view => view.document;
  const childCountOf = getter(window, 'length');
  const registryOf = getter(window, 'customElements');
  const viewOf = getter(Document.prototype, 'defaultView');
  const urlOf = getter(Document.prototype, 'URL');
  const stateOf = getter(Document.prototype, 'readyState');
  const rootOf = getter(Document.prototype, 'documentElement');
  const targetOf = getter(Event.prototype, 'target');
  const ownerOf = getter(Node.prototype, 'ownerDocument');
  const nodeNameOf = getter(Node.prototype, 'nodeName');
  const firstChildOf = getter(Node.prototype, 'firstChild');
  const selectIn = uncurry(Element.prototype.querySelector);
  const selectInFragment = uncurry(DocumentFragment.prototype.querySelector);
  const startOf = getter(AbstractRange.prototype, 'startContainer');
  const startOffsetOf = getter(AbstractRange.prototype, 'startOffset');
  const collapsedOf = getter(AbstractRange.prototype, 'collapsed');
  const setEnd = uncurry(Range.prototype.setEnd);
  const nodeTypeOf = getter(Node.prototype, 'nodeType');
  const parentOf = getter(Node.prototype, 'parentNode');
  const nextOf = getter(Node.prototype, 'nextSibling');
  const previousOf = getter(Node.prototype, 'previousSibling');
  const childrenOf = getter(Node.prototype, 'childNodes');
  const childAt = uncurry(NodeList.prototype.item);
  const insertBefore = uncurry(Node.prototype.insertBefore);
  const contains = uncurry(Node.prototype.contains);
  const splitText = uncurry(Text.prototype.splitText);
  const makeElement = uncurry(Document.prototype.createElementNS);
  const setAttribute = uncurry(Element.prototype.setAttribute);
  const appendChild = uncurry(Node.prototype.appendChild);
  const removeChild = uncurry(Node.prototype.removeChild);
  const getAttribute = uncurry(Element.prototype.getAttribute);
  const removeAttribute = uncurry(Element.prototype.removeAttribute);
  const selectAllIn = uncurry(Element.prototype.querySelectorAll);
  const selectAllInFragment = uncurry(DocumentFragment.prototype.querySelectorAll);
  const countOf = getter(NodeList.prototype, 'length');
  const stopEvent = uncurry(Event.prototype.stopImmediatePropagation);
  const listen = uncurry(EventTarget.prototype.addEventListener);
  const unlisten = uncurry(EventTarget.prototype.removeEventListener);
  const Observer = MutationObserver;
  const observe = uncurry(MutationObserver.prototype.observe);
  const disconnect = uncurry(MutationObserver.prototype.disconnect);
  const startsWith = uncurry(String.prototype.startsWith);
  const toLowerCase = uncurry(String.prototype.toLowerCase);
  const indexOf = uncurry(String.prototype.indexOf);
  const lastIndexOf = uncurry(String.prototype.lastIndexOf);
  const slice = uncurry(String.prototype.slice);
  const charCodeAt = uncurry(String.prototype.charCodeAt);
  const text = String;
  const isIn = uncurry(WeakSet.prototype.has);
  const put = uncurry(WeakSet.prototype.add);
  const take = uncurry(WeakSet.prototype.delete);
  const hasKey = uncurry(WeakMap.prototype.has);
  const lookUp = uncurry(WeakMap.prototype.get);
  const setKey = uncurry(WeakMap.prototype.set);
  const forget = uncurry(WeakMap.prototype.delete);
  const guarded = new WeakSet(); // documents
  const wrapped = new WeakSet(); // realms, by their Node.prototype
  const customised = new WeakSet(); // custom element registries that define elements
  const held = new WeakSet(); // frames' elements inserted without their address, for a moment
  const framing = new WeakSet(); // documents written markup that can make frames
  // What a document that is not a web page may not have: peer connections, and the channel
  // on which every document of the engine's one local origin hears every other.
  const sockets = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel',
    'RTCIceTransport', 'BroadcastChannel'];
  const xhtml = 'http://www.w3.org/1999/xhtml';
  const none = () => {};

  // A local document's dedicated workers have that one local origin too, and the engine asks
  // nothing before a worker opens IndexedDB, the cache storage or a lock, so each such
  // worker starts from this script of ours instead of its own: it takes those and the
  // channel away, makes the worker's own workers start the same way, lets relative addresses
  // resolve against the worker's own script as before, and then runs that script. It is
  // written into the worker as its source, with the script's address as a JSON string. A
  // module worker cannot start that way (the engine refuses a module of a file to a worker
  // started from a blob), so such documents have none.
  const confinedStart = function confine(script) {
    'use strict';
    const scope = globalThis;
    const { getPrototypeOf } = Object;
    const { apply: invoke, construct: build } = Reflect;
    const drop = (object, name) => {
      for (let o = object; o; o = getPrototypeOf(o)) {
        try { delete o[name]; } catch { /* not ours to take */ }
      }
    };
    // A worker started from its window's blob keeps the window's policy on code sinks but not
    // the window's default policy; this one hands every value on, as the window's does.
    try {
      const passed = value => value;
      scope.trustedTypes.createPolicy('default',
        { createHTML: passed, createScript: passed, createScriptURL: passed });
    } catch { /* the engine has none, or the worker's code makes its own */ }
    drop(scope, 'indexedDB');
    drop(scope, 'caches');
    drop(scope, 'BroadcastChannel');
    drop(scope.navigator, 'locks');
    const Address = scope.URL;
    const hrefOf = Object.getOwnPropertyDescriptor(Address.prototype, 'href').get;
    const resolve = u => invoke(hrefOf, new Address(u, script), []);
    const absolute = u => typeof u === 'string' || u instanceof Address ? resolve(u) : u;
    const { startsWith: begins } = String.prototype;
    const { stringify } = JSON;
    const { createObjectURL, revokeObjectURL } = Address;
    const Source = scope.Blob;
    const Refusal = scope.DOMException;
    const startOwn = scope.importScripts;
    const load = (name, at) => {
      const own = scope[name];
      if (typeof own !== 'function') return;
      scope[name] = function (...args) {
        args[at] = absolute(args[at]);
        return invoke(own, this, args);
      };
    };
    load('importScripts', 0);
    load('fetch', 0);
    const opener = scope.XMLHttpRequest && scope.XMLHttpRequest.prototype;
    if (opener) {
      const open = opener.open;
      opener.open = function (...args) {
        args[1] = absolute(args[1]);
        return invoke(open, this, args);
      };
    }
    for (const name of ['Request', 'EventSource']) {
      const Own = scope[name];
      if (typeof Own === 'function') {
        scope[name] = new Proxy(Own, { __proto__: null, construct: (t, args, made) =>
          build(Own, [absolute(args[0]), ...args.slice(1)], made) });
      }
    }
    const OwnWorker = scope.Worker;
    if (typeof OwnWorker === 'function') {
      const source = '(' + confine + ')';
      const Confined = new Proxy(OwnWorker, { __proto__: null, construct: (t, args, made) => {
        const address = resolve(args[0]);
        const options = args[1];
        // A data: worker has an origin of its own, which shares nothing.
        if (invoke(begins, address, ['data:'])) {
          return build(OwnWorker, [address, options], made);
        }
        if (options !== null && typeof options === 'object' && options.type === 'module') {
          throw new Refusal('module workers are not available here', 'NotSupportedError');
        }
        const start = invoke(createObjectURL, Address, [new Source(
          [source + '(' + invoke(stringify, JSON, [address]) + ');'],
          { type: 'text/javascript' })]);
        try { return build(OwnWorker, [start, options], made); }
        finally { invoke(revokeObjectURL, Address, [start]); }
      } });
      OwnWorker.prototype.constructor = Confined;
      scope.Worker = Confined;
    }
    try { Object.defineProperty(scope, 'location', { value: new Address(script) }); }
    catch { /* the engine's own stays */ }
    invoke(startOwn, scope, [script]);
  };

  const fix = (object, name, value, writable) => {
    try {
      defineProperty(object, name, { __proto__: null, value, writable, configurable: false });
    } catch { /* already fixed */ }
  };

  const Address = window.URL;
  const hrefOf = getter(Address.prototype, 'href');
  const baseOf = getter(Node.prototype, 'baseURI');
  const makeAddressOf = uncurry(Address.createObjectURL);
  const forgetAddress = uncurry(Address.revokeObjectURL);
  const Source = window.Blob;
  const Refusal = window.DOMException;
  const { construct } = Reflect;
  const toJson = JSON.stringify;
  const startSource = '(' + text(confinedStart) + ')';
  // The window's workers start from confinedStart; a data: worker shares nothing anyway.
  const confineWorkers = view => {
    const Own = view.Worker;
    if (typeof Own !== 'function') return;
    const Confined = new Proxy(Own, { __proto__: null, construct: (target, args, made) => {
      const address = hrefOf(new Address(args[0], baseOf(documentOf(view))));
      const options = args[1];
      if (startsWith(address, 'data:')) return construct(Own, [address, options], made);
      if (options !== null && typeof options === 'object' && options.type === 'module') {
        throw new Refusal('module workers are not available here', 'NotSupportedError');
      }
      const start = makeAddressOf(Address, new Source(
        [startSource + '(' + apply(toJson, JSON, [address]) + ');'],
        { __proto__: null, type: 'text/javascript' }));
      try { return construct(Own, [start, options], made); }
      finally { forgetAddress(Address, start); }
    } });
    fix(Own.prototype, 'constructor', Confined, true);
    fix(view, 'Worker', Confined, true);
  };

  // A javascript: address followed in a window runs its code there, and when the code ends in a
  // string the engine makes a new document (with a new window) of it and runs that document's
  // scripts before this script runs in it, whichever window followed the address. The
  // document's policy therefore requires its sinks of code and markup to pass the window's
  // default policy, made here first, which hands every value on unchanged except the code of a
  // javascript: address: that ends in `void 0`, so the code still runs (a link's
  // "javascript:show()") but never leaves a string to make a document of. The engine checks
  // the address in the window it is followed in, with that window's policy, whoever followed
  // it. A window without the policy keeps its sinks open.
  const factoryOf = (() => {
    try { return getter(window, 'trustedTypes'); } catch { return null; }
  })();
  const createPolicy = factoryOf && uncurry(window.TrustedTypePolicyFactory.prototype.createPolicy);
  const passed = value => value;
  const followed = (code, type, sink) => (sink === 'Location href' ? code + '\n;void 0' : code);
  const policyRules = { createHTML: passed, createScriptURL: passed, createScript: followed };
  const confineAddresses = view => {
    if (!factoryOf) return false;
    try {
      createPolicy(factoryOf(view), 'default', policyRules);
      return true;
    } catch { return false; }
  };

  // A policy given by a <meta> element holds for its document from the moment the element is
  // in the document's head, and stays when the element goes; so the element is put into the
  // document's head and taken out again, or into a head of our own that is put in and taken
  // out, leaving the document's tree as it was. A frame's empty document has a head, and
  // putting in a second one costs a page that makes many frames more than the policy does.
  const headOf = getter(Document.prototype, 'head');
  const forbidPlugins = (doc, confined) => {
    try {
      const meta = makeElement(doc, xhtml, 'meta');
      setAttribute(meta, 'http-equiv', 'Content-Security-Policy');
      setAttribute(meta, 'content',
                   confined ? "object-src 'none'; require-trusted-types-for 'script'"
                            : "object-src 'none'");
      let parent = headOf(doc);
      let child = meta;
      if (parent === null) {
        child = makeElement(doc, xhtml, 'head');
        appendChild(child, meta);
        parent = rootOf(doc) || doc;
      }
      appendChild(parent, child);
      removeChild(parent, child);
    } catch { /* a document that takes no elements holds no plugins either */ }
  };

  // Guards a window, or the window of a document.
  const reach = found => {
    if (found === null || typeof found !== 'object') return;
    let view = found;
    try { view = viewOf(found); } catch { /* a window */ }
    if (view) guard(view);
  };
  // A frame sandboxed without scripts runs no script of ours, so with allow-same-origin the
  // page could use the windows of the frames and objects its document makes. Such a sandbox
  // loses allow-same-origin: the frame's document gets an origin of its own, shows as it
  // would, and the page can still count its frames but use none of their globals. The engine
  // keeps the sandbox a frame's navigation started with, so the sandbox is put right wherever
  // it is set; a frame made with one before the guard saw it (by the parser, by markup) is
  // sent to its address again, and one found only when its window is asked for is made anew.
  const sameOrigin = 'allow-same-origin';
  const isSpace = c => c === 32 || c === 9 || c === 10 || c === 12 || c === 13;
  const safeSandbox = value => {
    if (indexOf(toLowerCase(value), sameOrigin) < 0) return value;
    let kept = '';
    let scripts = false;
    let dropped = false;
    for (let at = 0, end = 0; at < value.length; at = end + 1) {
      for (end = at; end < value.length && !isSpace(charCodeAt(value, end));) end++;
      if (end === at) continue;
      const token = slice(value, at, end);
      const lower = toLowerCase(token);
      if (lower === 'allow-scripts') scripts = true;
      if (lower === sameOrigin) dropped = true;
      else kept += kept === '' ? token : ' ' + token;
    }
    return dropped && !scripts ? kept : value;
  };
  // A frame's element is the HTML element of that local name, with or without a prefix
  // (one made as x:iframe is a frame as well, and its name is X:IFRAME).
  const localNameOf = getter(Element.prototype, 'localName');
  const namespaceOf = getter(Element.prototype, 'namespaceURI');
  const isIframe = element => {
    try {
      return localNameOf(element) === 'iframe' && namespaceOf(element) === xhtml;
    } catch { return false; }
  };
  const frameLocalNames = { __proto__: null, iframe: true, frame: true };
  // Whether a node of this name is a frame's element: most names say at once, only a prefixed
  // one needs a look at the element. A name of six characters or fewer (most elements' and
  // a text's) is too short for a prefix and 'frame', and is not searched for a colon.
  const frameNames = { __proto__: null, IFRAME: true, FRAME: true, iframe: true, frame: true };
  const isFrame = (node, name) => frameNames[name] === true || (name.length > 6 &&
    indexOf(name, ':') >= 0 && frameLocalNames[localNameOf(node)] === true &&
    namespaceOf(node) === xhtml);
  // A frame taken out and put back gets a new window and document, under the sandbox it has
  // then; whatever it was loading is dropped and its address loaded anew.
  const renew = element => {
    const parent = parentOf(element);
    if (parent === null) return;
    const next = nextOf(element);
    removeChild(parent, element);
    insertBefore(parent, element, next);
  };
  // A sandbox can also be changed through its attribute node's nodeValue or textContent, which
  // every node shares; rather than slow those for every page, a frame that has a sandbox is
  // watched, and one whose sandbox went wrong is put right and made anew before any
  // navigation started meanwhile can end (the watch reports at the next microtask).
  const recordTargetOf = getter(MutationRecord.prototype, 'target');
  const sandboxFilter = ['sandbox'];
  let sandboxWatch = null;
  const onSandboxChange = records => {
    for (let i = 0; i < records.length; i++) {
      const element = recordTargetOf(records[i]);
      if (makeSafe(element)) renew(element);
    }
  };
  const watchSandbox = element => {
    if (sandboxWatch === null) sandboxWatch = new Observer(onSandboxChange);
    observe(sandboxWatch, element, {
      __proto__: null, attributes: true, attributeFilter: sandboxFilter,
    });
  };
  // Puts a frame's sandbox right, and says whether it had to.
  const makeSafe = element => {
    const value = getAttribute(element, 'sandbox');
    if (value === null) return false;
    watchSandbox(element);
    const safe = safeSandbox(value);
    if (safe === value) return false;
    setAttribute(element, 'sandbox', safe);
    return true;
  };
  // A frame that holds a document (its empty one included) gets a new window for the document
  // it is sent to next, and from that document's commit until its root element is made, when
  // the document's own script of ours runs, the window is unguarded, and the parent lists it
  // by index and name (a slow document makes that last long). So a frame of a document tree
  // whose address changes is made anew, before the next task can commit anything in it:
  // taken out and put back with its new address, it loads it from the first window of a new
  // frame, which the guard reaches at once and which the document keeps. Only a frame that
  // runs no page code as it goes back in (plainFrame) is made anew. The page finds the frame
  // as before, but its handles on the frame's former window are closed. A frame sent by its
  // window's location is not made anew: a location cannot be watched.
  const frameElementOf = getter(window, 'frameElement');
  const addressFilter = ['src'];
  let addressWatch = null;
  const onAddressChange = records => {
    let last = null;
    for (let i = 0; i < records.length; i++) {
      const element = recordTargetOf(records[i]);
      if (element === last) continue;
      last = element;
      try {
        const src = getAttribute(element, 'src');
        if (src === null || isScriptAddress(src) || mutationsListened) continue;
        if (nodeTypeOf(rootNodeOf(element)) !== 9 || !plainFrame(element)) continue;
        renew(element);
        settle(element);
      } catch { /* gone */ }
    }
  };
  const watchAddress = view => {
    try {
      if (view === window) return; // the frame is its parent's to make anew
      const element = frameElementOf(view);
      if (element === null) return;
      if (addressWatch === null) addressWatch = new Observer(onAddressChange);
      observe(addressWatch, element, {
        __proto__: null, attributes: true, attributeFilter: addressFilter,
      });
    } catch { /* the parent is another origin's */ }
  };
  const sendAgain = element => {
    const srcdoc = getAttribute(element, 'srcdoc');
    const src = getAttribute(element, 'src');
    if (srcdoc !== null) setAttribute(element, 'srcdoc', srcdoc);
    else if (src !== null) setAttribute(element, 'src', src);
  };
  // A frame whose window the page asks for may have its document already: taken out and put
  // back, it gets a new window under the sandbox put right.
  const makeAnew = element => {
    if (isIframe(element) && makeSafe(element)) renew(element);
  };
  // Every frame makes a window that comes last in its parent's list, so the sandboxes of a
  // document's frames are looked at only when its last window has changed since.
  const lastWindows = new WeakMap();
  const lastWindowOf = uncurry(WeakMap.prototype.get);
  const setLastWindow = uncurry(WeakMap.prototype.set);
  const selectAllInDocument = uncurry(Document.prototype.querySelectorAll);
  const checkSandboxes = (view, count) => {
    const last = view[count - 1];
    if (lastWindowOf(lastWindows, view) === last) return;
    setLastWindow(lastWindows, view, last);
    try {
      const found = selectAllInDocument(documentOf(view), 'iframe[sandbox]');
      for (let i = 0, n = countOf(found); i < n; i++) {
        if (makeSafe(found[i])) sendAgain(found[i]);
      }
    } catch { /* another origin's */ }
  };
  // A window's children are guarded from the last one back, as far as one whose document the
  // guard has seen: a new frame's window comes last, and a page that makes frames one by one
  // would otherwise have all its frames looked at again for each. A window keeps the guard's
  // deletions for the first document it holds, a frame sent to another address is made anew
  // (watchAddress), and the window of a frame whose document loads is guarded at its load.
  const guardedDocumentOf = child => {
    try {
      const doc = documentOf(child);
      return doc !== null && isIn(guarded, doc);
    } catch { return false; } // another origin's
  };
  const reachChildren = view => {
    let count = 0;
    try { count = childCountOf(view); } catch { /* another origin's */ }
    if (count === 0) return;
    checkSandboxes(view, count);
    for (let i = count - 1; i >= 0; i--) {
      const child = view[i];
      if (guardedDocumentOf(child)) break;
      guard(child);
    }
  };
  // The frames of the window whose document a node belongs to are guarded.
  const settle = target => {
    try {
      const view = viewOf(ownerOf(target) || target);
      if (view && childCountOf(view) > 0) reachChildren(view);
    } catch { /* not in a window */ }
  };
  // Whether inserting these values can make a frame: whether one of them is, or holds, a
  // frame's element. Most insertions are of other things, and are let through unchecked: a
  // text or a comment is known by its type alone, an element without child elements by its
  // type, its local name and its first child element; only a node that holds elements is
  // searched. An element's local name is read rather than its node name, its upper-case form,
  // which costs the engine more than twice as much; an element with a frame's local name in
  // any namespace, whatever its prefix, goes the whole way.
  const firstElementOf = getter(Element.prototype, 'firstElementChild');
  const firstFragmentElementOf = getter(DocumentFragment.prototype, 'firstElementChild');
  const framesIn = value => {
    if (value === null || typeof value !== 'object') return false;
    try {
      const type = nodeTypeOf(value);
      if (type === 1) {
        const local = localNameOf(value);
        if (local === 'iframe' || local === 'frame') return true;
        return firstElementOf(value) !== null && selectIn(value, 'iframe,frame') !== null;
      }
      if (type === 3 || type === 8 || type === 4 || type === 7 || type === 10) return false;
      const name = nodeNameOf(value);
      if (isFrame(value, name)) return true;
      if (firstChildOf(value) === null) return false;
      if (name === '#document-fragment') {
        return firstFragmentElementOf(value) !== null &&
          selectInFragment(value, 'iframe,frame') !== null;
      }
      return firstElementOf(value) !== null && selectIn(value, 'iframe,frame') !== null;
    } catch {
      return false; // no node, or one that holds no elements (a document is refused)
    }
  };
  const anyFramesIn = (args, from) => {
    for (let i = from; i < args.length; i++) if (framesIn(args[i])) return true;
    return false;
  };
  // Markup that names no frame makes none; anything but a string is looked at after.
  const framesInMarkup = markup =>
    typeof markup !== 'string' || indexOf(toLowerCase(markup), 'frame') >= 0;
  // Page code can run within an insertion (a script inserted with a frame, a custom element's
  // reactions, a mutation event's listener), after the frame is made and before the insertion
  // returns. So when it can (codeCanRunWithin), the frames' elements among the inserted nodes
  // go in without their address: a frame without one loads its empty document at once, and
  // the 'load' listener guards it before any of the page's code runs; then the address is
  // given back, and the frame is made anew for it (watchAddress). That first load is the
  // guard's own, and goes no further.
  const frameElementsIn = (list, value) => {
    try {
      const name = nodeNameOf(value);
      if (isFrame(value, name)) list[list.length++] = value;
      if (firstChildOf(value) === null) return;
      const found = name === '#document-fragment' ? selectAllInFragment(value, 'iframe,frame')
        : selectAllIn(value, 'iframe,frame');
      for (let i = 0, n = countOf(found); i < n; i++) list[list.length++] = found[i];
    } catch { /* inserted as text */ }
  };
  // Otherwise the frames go in with their addresses: a frame inserted with its address keeps
  // its first window, which the guard reaches as the insertion returns, for its first
  // document, and the guard's deletions with it.
  const holdAddresses = (args, from, hold) => {
    const list = { __proto__: null, length: 0 };
    for (let i = from; i < args.length; i++) frameElementsIn(list, args[i]);
    const addresses = { __proto__: null, length: 0 };
    for (let i = 0; i < list.length; i++) {
      const element = list[i];
      if (isIframe(element)) makeSafe(element);
      if (!hold) continue;
      const src = getAttribute(element, 'src');
      const srcdoc = getAttribute(element, 'srcdoc');
      if (src === null && srcdoc === null) continue;
      if (src !== null) removeAttribute(element, 'src');
      if (srcdoc !== null) removeAttribute(element, 'srcdoc');
      put(held, element);
      addresses[addresses.length++] = [element, src, srcdoc];
    }
    return addresses;
  };
  // Page code runs within an insertion through what goes in (a script, a custom element's
  // reactions), through the reactions of what it replaces, or in a mutation event's listener.
  // Text and frames without children that are not custom elements run none: a frame's
  // serialised start tag shows the name it was customised by, as is="...", however it was
  // made.
  const outerMarkupOf = getter(Element.prototype, 'outerHTML');
  const isValue = ' is="';
  const plainFrame = element => firstChildOf(element) === null &&
    indexOf(outerMarkupOf(element), isValue) < 0;
  const runsNoCode = value => {
    if (value === null || typeof value !== 'object') return true; // made text before
    let type;
    try { type = nodeTypeOf(value); } catch { return true; } // not a node: made text before
    if (type === 3 || type === 4 || type === 8) return true;
    return type === 1 && isFrame(value, nodeNameOf(value)) && plainFrame(value);
  };
  const replacements = { __proto__: null, replaceChild: true, replaceWith: true,
    replaceChildren: true };
  let mutationsListened = false;
  const codeCanRunWithin = (name, args, from) => {
    if (mutationsListened || replacements[name]) return true;
    try {
      for (let i = from; i < args.length; i++) if (!runsNoCode(args[i])) return true;
    } catch { return true; }
    return false;
  };
  const giveBack = addresses => {
    for (let i = 0; i < addresses.length; i++) {
      const [element, src, srcdoc] = addresses[i];
      take(held, element);
      try {
        if (srcdoc !== null) setAttribute(element, 'srcdoc', srcdoc);
        if (src !== null) setAttribute(element, 'src', src);
      } catch { /* gone */ }
    }
  };
  // A mutation event's listener runs within an insertion too, markup ones included. Once a
  // page listens for one, the window of what it listens on guards its frames first, in the
  // capturing phase at the window, before any of the page's listeners of that event.
  const mutationEvents = {
    __proto__: null, DOMNodeInserted: true, DOMNodeInsertedIntoDocument: true,
    DOMSubtreeModified: true,
  };
  const onMutation = event => settle(targetOf(event));
  const watchMutations = (target, type) => {
    try {
      let view = target;
      try { view = viewOf(ownerOf(target) || target); } catch { /* a window */ }
      if (view) listen(view, type, onMutation, true);
    } catch { /* not in a window */ }
  };
  const wrapListening = proto => {
    const original = proto && proto.addEventListener;
    if (typeof original !== 'function') return;
    const wrappedListen = {
      addEventListener(type) {
        if (typeof type === 'string' && mutationEvents[type]) {
          mutationsListened = true;
          watchMutations(this, type);
        }
        return apply(original, this, arguments);
      },
    }.addEventListener;
    fix(proto, 'addEventListener', wrappedListen, true);
  };
  // A custom element inserted as markup runs its constructor and callbacks at the end of the
  // insertion, after the frames the same markup made: in a window that defines custom
  // elements, such an insertion is watched by a mutation event listener of the guard's own,
  // which guards the frames as each node goes in.
  const onMarkupNode = event => settle(targetOf(event));
  const watchMarkup = target => {
    try {
      const view = viewOf(ownerOf(target) || target);
      if (!view || !isIn(customised, registryOf(view))) return null;
      listen(view, 'DOMNodeInserted', onMarkupNode, true);
      return view;
    } catch { return null; }
  };
  const unwatchMarkup = view => {
    try { if (view) unlisten(view, 'DOMNodeInserted', onMarkupNode, true); } catch { /* gone */ }
  };
  // The load listener sees every load in the document (images, scripts ...): a frame's is told
  // by its name before its window is asked for.
  const loadedFrameWindow = target => {
    try {
      if (nodeTypeOf(target) !== 1) return null;
      const name = localNameOf(target);
      if (name === 'iframe') return iframeWindowOf(target);
      return name === 'frame' ? frameWindowOf(target) : null;
    } catch { return null; }
  };
  const onLoad = event => {
    const target = targetOf(event);
    const view = loadedFrameWindow(target);
    if (view !== null) guard(view);
    settle(target);
    if (isIn(held, target)) {
      take(held, target);
      stopEvent(event);
    }
  };
  // The editor inserts what the user pastes or drops (also markup the page's own copy handler
  // put on the clipboard), and puts back what an undo took out, frames too, with no function
  // of the page's. It tells the page with an 'input' event as the change ends, before the
  // page's next task and before the custom elements of the markup run: the window's frames
  // are guarded first, in the capturing phase. (A frame without an address loads its empty
  // document within the change, and is guarded at that load.)
  const onEdit = event => settle(targetOf(event));
  // The parser makes a frame without telling anyone, and a script that follows can reach it
  // by index; a mutation observer's callback comes at the microtask checkpoint before that
  // script runs, and guards the window's frames then.
  const parsers = new WeakMap(); // documents observed while they are parsed, to the observers
  const onParsed = event => {
    const doc = targetOf(event);
    const observer = lookUp(parsers, doc);
    if (observer) disconnect(observer);
    forget(parsers, doc);
    try { reachChildren(viewOf(doc)); } catch { /* closed */ }
  };
  // The parser's last piece and the end of parsing can come in one task, and the document's
  // readystatechange then runs the page's listeners before that callback: the window guards
  // its frames first, capturing the event at the window before any listener of the page's.
  const onReady = event => {
    try { reachChildren(viewOf(targetOf(event))); } catch { /* not a document's */ }
  };
  const watchParser = (view, doc) => {
    if (!view || hasKey(parsers, doc)) return;
    try {
      const observer = new Observer(records => {
        reachChildren(view);
        takeDeclaredRoots(records);
      });
      observe(observer, doc, { __proto__: null, childList: true, subtree: true });
      setKey(parsers, doc, observer);
      listen(view, 'readystatechange', onReady, true);
      listen(doc, 'DOMContentLoaded', onParsed, true);
    } catch { /* closed */ }
  };
  // Adding a listener twice adds it once, so this is also what runs after document.open.
  const watch = (view, doc) => {
    try { listen(view, 'load', onLoad, true); } catch { /* closed */ }
    try { listen(doc, 'load', onLoad, true); } catch { /* closed */ }
    try { watchActivations(view); } catch { /* closed */ }
    try { listen(view, 'input', onEdit, true); } catch { /* closed */ }
    if (hasKey(parsers, doc)) {
      try { listen(view, 'readystatechange', onReady, true); } catch { /* closed */ }
      try { listen(doc, 'DOMContentLoaded', onParsed, true); } catch { /* closed */ }
    }
  };
  // Whether markup (in lower case) can make a frame: the tag of a frame, a frameset, an
  // object or an embed names itself, a template can be a declarative shadow root (see
  // takeDeclaredRoots), and a tag cut off at the end can be finished by what follows it.
  const namesFrames = lower =>
    indexOf(lower, 'frame') >= 0 || indexOf(lower, 'object') >= 0 ||
    indexOf(lower, 'embed') >= 0 || indexOf(lower, 'template') >= 0 ||
    lastIndexOf(lower, '<') > lastIndexOf(lower, '>');
  const rewatch = doc => {
    try {
      const view = viewOf(doc);
      if (!view) return;
      watch(view, doc);
      reachChildren(view);
    } catch { /* closed */ }
  };


  const replaceAccessor = (proto, name, original, get, set) => {
    try {
      defineProperty(proto, name, {
        __proto__: null, get, set, enumerable: original.enumerable, configurable: false,
      });
    } catch { /* already fixed */ }
  };
  // A realm's getters and methods that hand out windows, replaced by ones that guard them.
  // A window is guarded as it is: reach would first ask it for a document's window, which
  // throws, and a page that asks each of many frames for its window would pay for that.
  const reachWindow = found => {
    if (found !== null) guard(found);
  };
  const wrapGetter = (proto, name) => {
    const original = proto && describe(proto, name);
    if (!original || !original.get) return;
    const get = original.get;
    const handOut = name === 'contentWindow' ? reachWindow : reach;
    const wrappedGet = describe({
      get [name]() {
        try { makeAnew(this); } catch { /* not a frame in a document */ }
        const found = apply(get, this, []);
        handOut(found);
        return found;
      },
    }, name).get;
    replaceAccessor(proto, name, original, wrappedGet, original.set);
  };
  // A realm's method replaced by one that calls it and then after(result, this).
  const wrapMethod = (object, name, after) => {
    const original = object && object[name];
    if (typeof original !== 'function') return;
    const wrappedMethod = {
      [name]() {
        const result = apply(original, this, arguments);
        after(result, this);
        return result;
      },
    }[name];
    fix(object, name, wrappedMethod, true);
  };
  // A realm's function that inserts nodes (the arguments from `from` on) or markup (the
  // argument at `markupAt`), or something else (neither given), replaced by one that guards
  // the frames of the document inserted into before it returns, when the insertion may have
  // made one.
  const wrapInsertion = (object, name, from, markupAt, quick) => {
    const original = object && object[name];
    if (typeof original !== 'function') return;
    const whole = {
      [name]() {
        const frames = from !== undefined ? anyFramesIn(arguments, from)
          : markupAt !== undefined ? framesInMarkup(arguments[markupAt]) : true;
        if (!frames) return apply(original, this, arguments);
        const addresses = from !== undefined
          ? holdAddresses(arguments, from, codeCanRunWithin(name, arguments, from)) : null;
        const watched = from === undefined ? watchMarkup(this) : null;
        let result;
        try {
          result = apply(original, this, arguments);
        } finally {
          if (addresses) giveBack(addresses);
          unwatchMarkup(watched);
          settle(this);
        }
        return result;
      },
    }[name];
    fix(object, name, quick ? quick(uncurry(original), whole) : whole, true);
  };
  // The insertions pages make most often each have a function of their own in front of the
  // whole wrapper, which calls the engine's function straight away when the node inserted makes
  // no frame. One function shared by many of the engine's functions calls each of them the
  // script engine's slow way, as it cannot tell which one it calls; a function that only ever
  // calls one is given a direct call, and in a page that moves nodes in a loop the difference
  // is most of what the guard costs it.
  const quickInsertions = {
    __proto__: null,
    appendChild: (call, whole) => ({
      appendChild(node) {
        if (arguments.length === 1 && !framesIn(node)) return call(this, node);
        return apply(whole, this, arguments);
      },
    }).appendChild,
    insertBefore: (call, whole) => ({
      insertBefore(node, child) {
        if (arguments.length === 2 && !framesIn(node)) return call(this, node, child);
        return apply(whole, this, arguments);
      },
    }).insertBefore,
    replaceChild: (call, whole) => ({
      replaceChild(node, child) {
        if (arguments.length === 2 && !framesIn(node)) return call(this, node, child);
        return apply(whole, this, arguments);
      },
    }).replaceChild,
    append: (call, whole) => ({
      append() {
        if (arguments.length === 1 && !framesIn(arguments[0])) return call(this, arguments[0]);
        return apply(whole, this, arguments);
      },
    }).append,
    prepend: (call, whole) => ({
      prepend() {
        if (arguments.length === 1 && !framesIn(arguments[0])) return call(this, arguments[0]);
        return apply(whole, this, arguments);
      },
    }).prepend,
    before: (call, whole) => ({
      before() {
        if (arguments.length === 1 && !framesIn(arguments[0])) return call(this, arguments[0]);
        return apply(whole, this, arguments);
      },
    }).before,
    after: (call, whole) => ({
      after() {
        if (arguments.length === 1 && !framesIn(arguments[0])) return call(this, arguments[0]);
        return apply(whole, this, arguments);
      },
    }).after,
    replaceWith: (call, whole) => ({
      replaceWith() {
        if (arguments.length === 1 && !framesIn(arguments[0])) return call(this, arguments[0]);
        return apply(whole, this, arguments);
      },
    }).replaceWith,
  };
  // A range's own insertion holds back the events of what it inserts until it ends, while an
  // inserted script runs within it; so a range that inserts frames does it as a node insertion
  // does (the steps of Range.insertNode): into an element, a document or a fragment, or
  // between the halves of the text it starts in.
  const positionOf = node => {
    let index = 0;
    for (let n = previousOf(node); n !== null; n = previousOf(n)) index++;
    return index;
  };
  const insertAtRange = (range, node) => {
    let start = startOf(range);
    const type = nodeTypeOf(start);
    let reference;
    if (type === 3 || type === 4) {
      const split = start;
      start = parentOf(split);
      if (start === null || contains(node, start)) return false;
      reference = splitText(split, startOffsetOf(range));
    } else if (type === 1 || type === 9 || type === 11) {
      reference = childAt(childrenOf(start), startOffsetOf(range));
    } else {
      return false;
    }
    if (reference === node) reference = nextOf(node);
    const parent = parentOf(node);
    if (parent !== null) removeChild(parent, node);
    let offset = reference === null ? countOf(childrenOf(start)) : positionOf(reference);
    offset += nodeTypeOf(node) === 11 ? countOf(childrenOf(node)) : 1;
    const collapsed = collapsedOf(range);
    const addresses = holdAddresses([node], 0, true);
    try {
      insertBefore(start, node, reference);
    } finally {
      giveBack(addresses);
      settle(start);
    }
    if (collapsed) setEnd(range, start, offset);
    return true;
  };
  // Range.surroundContents moves what the range holds into the new parent: when that or the
  // parent holds frames, its steps are taken one by one, the parent filled before it goes in
  // by the insertion above. Ranges the engine would refuse are left to it.
  const commonOf = getter(Range.prototype, 'commonAncestorContainer');
  const endOf = getter(AbstractRange.prototype, 'endContainer');
  const extract = uncurry(Range.prototype.extractContents);
  const selectNode = uncurry(Range.prototype.selectNode);
  const startTypes = { __proto__: null, 1: true, 3: true, 4: true, 9: true, 11: true };
  const framesUnder = node => framesIn(node) ||
    (nodeTypeOf(node) === 9 && countOf(selectAllInDocument(node, 'iframe,frame')) > 0);
  const surroundAtRange = (range, parent) => {
    const common = commonOf(range);
    const start = startOf(range);
    const whole = node => node === common ||
      ((nodeTypeOf(node) === 3 || nodeTypeOf(node) === 4) && parentOf(node) === common);
    if (nodeTypeOf(parent) !== 1 || !startTypes[nodeTypeOf(start)]) return false;
    if (!whole(start) || !whole(endOf(range))) return false;
    if (!framesIn(parent) && !framesUnder(common)) return false;
    const fragment = extract(range);
    for (let child = firstChildOf(parent); child !== null; child = firstChildOf(parent)) {
      removeChild(parent, child);
    }
    appendChild(parent, fragment);
    if (!insertAtRange(range, parent)) return false;
    selectNode(range, parent);
    return true;
  };
  const wrapRangeInsertion = (object, name) => {
    const original = object && object[name];
    if (typeof original !== 'function') return;
    const wrappedInsertion = {
      [name]() {
        const node = arguments[0];
        const emulate = name === 'insertNode' ? insertAtRange : surroundAtRange;
        if (arguments.length > 0 && (name !== 'insertNode' || framesIn(node))) {
          try {
            if (emulate(this, node)) return undefined;
          } catch (e) {
            settle(startOf(this));
            throw e;
          }
        }
        const result = apply(original, this, arguments);
        settle(startOf(this));
        return result;
      },
    }[name];
    fix(object, name, wrappedInsertion, true);
  };
  const wrapSetter = (proto, name, markup) => {
    const original = proto && describe(proto, name);
    if (!original || !original.set) return;
    const set = original.set;
    const wrappedSet = describe({
      set [name](value) {
        const frames = markup ? framesInMarkup(value) : framesIn(value);
        if (!frames) {
          apply(set, this, [value]);
          return;
        }
        const addresses = markup ? null : holdAddresses([value], 0, true);
        const watched = markup ? watchMarkup(this) : null;
        try {
          apply(set, this, [value]);
        } finally {
          if (addresses) giveBack(addresses);
          unwatchMarkup(watched);
          settle(this);
        }
      },
    }, name).set;
    replaceAccessor(proto, name, original, original.get, wrappedSet);
  };
  // Where the next piece of written markup begins: at the next script, or at the next element
  // once the document's window defines custom elements.
  const nextPiece = (markup, everyElement, from) => {
    for (let at = indexOf(markup, '<', from); at >= 0; at = indexOf(markup, '<', at + 1)) {
      if (everyElement) {
        const c = charCodeAt(markup, at + 1) | 32;
        if (c >= 97 && c <= 122) return at;
      } else if (toLowerCase(slice(markup, at + 1, at + 7)) === 'script') {
        return at;
      }
    }
    return -1;
  };
  // A write into a document that has no parser to take it opens the document first, which
  // takes its children and its listeners away: then, and when the markup can make frames,
  // the document is watched again.
  const writePiece = (doc, write, piece, frames) => {
    let root = null;
    try { root = rootOf(doc); } catch { /* no document: the write throws */ }
    const result = apply(write, doc, [piece]);
    let opened = true;
    try { opened = root === null || rootOf(doc) !== root; } catch { /* closed */ }
    if (opened || frames) rewatch(doc);
    return result;
  };
  const wrapWrite = (documents, name) => {
    const original = documents && documents[name];
    const write = documents && documents.write;
    if (typeof original !== 'function' || typeof write !== 'function') return;
    const wrappedWrite = {
      [name]() {
        let markup = '';
        for (let i = 0; i < arguments.length; i++) {
          if (typeof arguments[i] === 'symbol') return apply(original, this, arguments);
          markup += text(arguments[i]);
        }
        // A frame's tag can be cut across writes, its name or its attributes: once markup
        // written into a document can make one, every later write into it is followed.
        const lower = toLowerCase(markup);
        try {
          if (namesFrames(lower)) put(framing, this);
        } catch { /* no document: the write throws */ }
        const frames = isIn(framing, this);
        // The parser makes what is written as it makes the source, also after the write
        // returns (behind a script it waits for).
        if (frames && !hasKey(parsers, this)) {
          try { watchParser(viewOf(this), this); } catch { /* no document */ }
        }
        let everyElement = false;
        try { everyElement = isIn(customised, registryOf(viewOf(this))); } catch { /* none */ }
        let from = 0;
        if (everyElement || indexOf(lower, '<script') >= 0) {
          for (let at = nextPiece(markup, everyElement, 1); at > 0;
            at = nextPiece(markup, everyElement, at + 1)) {
            writePiece(this, write, slice(markup, from, at), frames);
            from = at;
          }
        }
        return writePiece(this, original, slice(markup, from), frames);
      },
    }[name];
    fix(documents, name, quickWrites[name](uncurry(original), wrappedWrite), true);
  };
  // The custom element registry of a document's window, kept: a page that writes in a loop
  // would otherwise look it up for every write.
  const documentRegistries = new WeakMap();
  const registryOfDocument = doc => {
    let registry = lookUp(documentRegistries, doc);
    if (registry === undefined) {
      registry = registryOf(viewOf(doc));
      setKey(documentRegistries, doc, registry);
    }
    return registry;
  };
  // Most writes are of one string that can make no frame and holds no script, into a document
  // no frame was written into and whose window defines no custom elements: such a write has
  // nothing to be cut at, and the document is only watched again if the write opened it.
  // quickRoot gives the document's root element before such a write, or `none` for a write
  // that goes the whole way. The markup is looked at by one search of its own, which finds what
  // namesFrames and a script's tag find, without making a lower-case copy: a name in any case,
  // or a last '<' that no '>' follows (the pattern is linear: [^<>]* stops at the next '<').
  // Only a write that then goes the whole way leaves its match in the page's RegExp.lastMatch.
  const quickStop = /frame|object|embed|template|<script|<[^<>]*$/i;
  const search = uncurry(RegExp.prototype.exec);
  const quickRoot = (doc, markup) => {
    if (search(quickStop, markup) !== null || isIn(framing, doc)) return none;
    try {
      const root = rootOf(doc);
      return isIn(customised, registryOfDocument(doc)) ? none : root;
    } catch { return none; } // no document, or no window
  };
  const afterQuickWrite = (doc, root) => {
    let opened = true;
    try { opened = root === null || rootOf(doc) !== root; } catch { /* closed */ }
    if (opened) rewatch(doc);
  };
  // Each of write and writeln has a function of its own, so that its call of the engine's
  // function is a direct one (as for node insertions).
  const quickWrites = {
    __proto__: null,
    write: (call, whole) => ({
      write() {
        const markup = arguments[0];
        if (arguments.length === 1 && typeof markup === 'string') {
          const root = quickRoot(this, markup);
          if (root !== none) {
            const result = call(this, markup);
            afterQuickWrite(this, root);
            return result;
          }
        }
        return apply(whole, this, arguments);
      },
    }).write,
    writeln: (call, whole) => ({
      writeln() {
        const markup = arguments[0];
        if (arguments.length === 1 && typeof markup === 'string') {
          const root = quickRoot(this, markup);
          if (root !== none) {
            const result = call(this, markup);
            afterQuickWrite(this, root);
            return result;
          }
        }
        return apply(whole, this, arguments);
      },
    }).writeln,
  };

  // Every function and setter of a realm that inserts nodes or markup into a document. Nodes
  // inserted into fragments and shadow roots make no frames a window lists. These insert the
  // nodes given as their arguments:
  const nodeInsertions = {
    __proto__: null,
    Node: ['appendChild', 'insertBefore', 'replaceChild'],
    Element: ['append', 'prepend', 'replaceChildren', 'before', 'after', 'replaceWith',
      'moveBefore'],
    Document: ['append', 'prepend', 'replaceChildren', 'moveBefore'],
    CharacterData: ['before', 'after', 'replaceWith'],
    DocumentType: ['before', 'after', 'replaceWith'],
  };
  const wrapInsertions = view => {
    for (const type in nodeInsertions) {
      const proto = view[type] && view[type].prototype;
      const names = nodeInsertions[type];
      // Only nodes' and elements' own get a quick function: the others are rarer, and sharing
      // one would slow it for both.
      const quick = type === 'Node' || type === 'Element';
      for (let i = 0; i < names.length; i++) {
        wrapInsertion(proto, names[i], 0, undefined, quick ? quickInsertions[names[i]] : undefined);
      }
    }
    const element = view.Element && view.Element.prototype;
    wrapInsertion(element, 'insertAdjacentElement', 1, undefined);
    wrapInsertion(element, 'insertAdjacentHTML', undefined, 1);
    wrapInsertion(element, 'setHTML', undefined, 0);
    wrapInsertion(element, 'setHTMLUnsafe', undefined, 0);
    wrapSetter(element, 'innerHTML', true);
    wrapSetter(element, 'outerHTML', true);
    const documents = view.Document && view.Document.prototype;
    wrapInsertion(documents, 'execCommand', undefined, undefined);
    wrapSetter(documents, 'body', false);
    const table = view.HTMLTableElement && view.HTMLTableElement.prototype;
    wrapSetter(table, 'caption', false);
    wrapSetter(table, 'tHead', false);
    wrapSetter(table, 'tFoot', false);
    const range = view.Range && view.Range.prototype;
    wrapRangeInsertion(range, 'insertNode');
    wrapRangeInsertion(range, 'surroundContents');
  };
  // Every way a realm sets an attribute's value, for the sandbox of a frame: the value is put
  // right before the engine sees it.
  const attrNameOf = getter(Attr.prototype, 'localName');
  const attrNamespaceOf = getter(Attr.prototype, 'namespaceURI');
  const attrOwnerOf = getter(Attr.prototype, 'ownerElement');
  const attrValueOf = getter(Attr.prototype, 'value');
  const setAttrValue = uncurry(describe(Attr.prototype, 'value').set);
  const tokensOf = getter(HTMLIFrameElement.prototype, 'sandbox');
  const isSandbox = name => name.length === 7 && toLowerCase(name) === 'sandbox';
  // An attribute node about to be given to an element holds a sandbox put right.
  const safeAttr = attr => {
    try {
      if (!isSandbox(attrNameOf(attr)) || attrNamespaceOf(attr) !== null) return;
      if (attrOwnerOf(attr) !== null) return; // taken by another element: refused
      const value = attrValueOf(attr);
      const safe = safeSandbox(value);
      if (safe !== value) setAttrValue(attr, safe);
    } catch { /* no attribute node */ }
  };
  // The frame that took or holds a sandbox attribute node is watched.
  const watchOwner = attr => {
    try {
      if (!isSandbox(attrNameOf(attr)) || attrNamespaceOf(attr) !== null) return;
      const owner = attrOwnerOf(attr);
      if (owner !== null && isIframe(owner)) makeSafe(owner);
    } catch { /* no attribute node */ }
  };
  // A frame's sandbox tokens are changed on a list of a frame of the guard's own, which no
  // page code sees, and what that gives is put right on the frame.
  const ownDocument = document;
  const sandboxOwner = Symbol.for('the frame of a sandbox');
  let scratch = null;
  const changeTokens = (element, change, args) => {
    if (scratch === null) scratch = makeElement(ownDocument, xhtml, 'iframe');
    const value = getAttribute(element, 'sandbox');
    if (value === null) removeAttribute(scratch, 'sandbox');
    else setAttribute(scratch, 'sandbox', value);
    const result = apply(change, tokensOf(scratch), args);
    const changed = getAttribute(scratch, 'sandbox');
    if (changed !== null) setAttribute(element, 'sandbox', safeSandbox(changed));
    if (isIframe(element)) makeSafe(element);
    return result;
  };
  const wrapTokenChange = (proto, name) => {
    const original = proto && proto[name];
    if (typeof original !== 'function') return;
    const wrappedChange = {
      [name]() {
        const owner = this !== null && this !== undefined ? this[sandboxOwner] : undefined;
        if (owner === undefined) return apply(original, this, arguments);
        return changeTokens(owner, original, arguments);
      },
    }[name];
    fix(proto, name, wrappedChange, true);
  };
  const wrapSandboxSetters = view => {
    const element = view.Element && view.Element.prototype;
    const setAttributeOf = element && element.setAttribute;
    if (typeof setAttributeOf === 'function') {
      fix(element, 'setAttribute', {
        setAttribute(name, value) {
          if (arguments.length < 2 || (typeof name === 'string' && name.length !== 7)) {
            return apply(setAttributeOf, this, arguments);
          }
          if (typeof name === 'symbol' || typeof value === 'symbol') {
            return apply(setAttributeOf, this, arguments);
          }
          const named = text(name);
          if (!isSandbox(named) || !isIframe(this)) {
            return apply(setAttributeOf, this, [named, value]);
          }
          apply(setAttributeOf, this, [named, safeSandbox(text(value))]);
          makeSafe(this);
          return undefined;
        },
      }.setAttribute, true);
    }
    const setAttributeNSOf = element && element.setAttributeNS;
    if (typeof setAttributeNSOf === 'function') {
      fix(element, 'setAttributeNS', {
        setAttributeNS(namespace, name, value) {
          if (arguments.length < 3 || typeof name === 'symbol' || typeof value === 'symbol' ||
              (namespace !== null && namespace !== undefined && namespace !== '')) {
            return apply(setAttributeNSOf, this, arguments);
          }
          const named = text(name);
          if (!isSandbox(named) || !isIframe(this)) {
            return apply(setAttributeNSOf, this, [namespace, named, value]);
          }
          apply(setAttributeNSOf, this, [namespace, named, safeSandbox(text(value))]);
          makeSafe(this);
          return undefined;
        },
      }.setAttributeNS, true);
    }
    // An attribute toggled on is empty, which is safe; the frame is watched from then on.
    const toggleOf = element && element.toggleAttribute;
    if (typeof toggleOf === 'function') {
      fix(element, 'toggleAttribute', {
        toggleAttribute() {
          const result = apply(toggleOf, this, arguments);
          if (result === true && isIframe(this)) makeSafe(this);
          return result;
        },
      }.toggleAttribute, true);
    }
    const attachers = [[element, 'setAttributeNode'], [element, 'setAttributeNodeNS'],
      [view.NamedNodeMap && view.NamedNodeMap.prototype, 'setNamedItem'],
      [view.NamedNodeMap && view.NamedNodeMap.prototype, 'setNamedItemNS']];
    for (let i = 0; i < attachers.length; i++) {
      const [proto, name] = attachers[i];
      const original = proto && proto[name];
      if (typeof original !== 'function') continue;
      fix(proto, name, {
        [name](attr) {
          safeAttr(attr);
          const result = apply(original, this, arguments);
          watchOwner(attr);
          return result;
        },
      }[name], true);
    }
    const attr = view.Attr && view.Attr.prototype;
    const value = attr && describe(attr, 'value');
    if (value && value.set) {
      const set = value.set;
      replaceAccessor(attr, 'value', value, value.get, describe({
        set value(given) {
          let safe = given;
          try {
            if (typeof given !== 'symbol' && isSandbox(attrNameOf(this)) &&
                attrNamespaceOf(this) === null) safe = safeSandbox(text(given));
          } catch { /* no attribute node */ }
          apply(set, this, [safe]);
          watchOwner(this);
        },
      }, 'value').set);
    }
    const frame = view.HTMLIFrameElement && view.HTMLIFrameElement.prototype;
    const sandbox = frame && describe(frame, 'sandbox');
    if (sandbox && sandbox.get && sandbox.set) {
      const { get, set } = sandbox;
      replaceAccessor(frame, 'sandbox', sandbox, describe({
        get sandbox() {
          const list = apply(get, this, []);
          try {
            defineProperty(list, sandboxOwner, { __proto__: null, value: this });
          } catch { /* already known */ }
          return list;
        },
      }, 'sandbox').get, describe({
        set sandbox(given) {
          apply(set, this, [typeof given === 'symbol' ? given : safeSandbox(text(given))]);
          makeSafe(this);
        },
      }, 'sandbox').set);
    }
    const tokens = view.DOMTokenList && view.DOMTokenList.prototype;
    const names = ['add', 'remove', 'toggle', 'replace'];
    for (let i = 0; i < names.length; i++) wrapTokenChange(tokens, names[i]);
    const tokenValue = tokens && describe(tokens, 'value');
    if (tokenValue && tokenValue.set) {
      const set = tokenValue.set;
      replaceAccessor(tokens, 'value', tokenValue, tokenValue.get, describe({
        set value(given) {
          const owner = this !== null && this !== undefined ? this[sandboxOwner] : undefined;
          if (owner === undefined) apply(set, this, [given]);
          else changeTokens(owner, set, [given]);
        },
      }, 'value').set);
    }
  };
  // A javascript: address runs its code in the window it is followed in, in the document that
  // window holds then. A window the guard has not reached (one a link or a form opens by a new
  // name, a frame in a shadow tree) holds an empty document no script of ours ran in. So a link
  // or a form follows such an address only in its own document's window, which is guarded:
  // one aimed at any other target is not followed (the usual javascript:void(0) link has none).
  const svg = 'http://www.w3.org/2000/svg';
  const xlink = 'http://www.w3.org/1999/xlink';
  const getAttributeNS = uncurry(Element.prototype.getAttributeNS);
  const hasAttribute = uncurry(Element.prototype.hasAttribute);
  const selectInDocument = uncurry(Document.prototype.querySelector);
  const formOfButton = getter(HTMLButtonElement.prototype, 'form');
  const formOfInput = getter(HTMLInputElement.prototype, 'form');
  const hostOf = getter(ShadowRoot.prototype, 'host');
  const elementSlotOf = getter(Element.prototype, 'assignedSlot');
  const textSlotOf = getter(Text.prototype, 'assignedSlot');
  const composedPathOf = uncurry(Event.prototype.composedPath);
  const eventTypeOf = getter(Event.prototype, 'type');
  const phaseOf = getter(Event.prototype, 'eventPhase');
  const cancel = uncurry(Event.prototype.preventDefault);
  const submitterOf = getter(SubmitEvent.prototype, 'submitter');
  // The address parser drops leading C0 controls and spaces, and tabs and newlines anywhere,
  // and a scheme is matched in any case.
  const scriptScheme = 'javascript:';
  const isScriptAddress = value => {
    if (typeof value !== 'string') return false;
    let at = 0;
    while (at < value.length && charCodeAt(value, at) <= 32) at++;
    let scheme = '';
    for (; at < value.length && scheme.length < scriptScheme.length; at++) {
      const c = charCodeAt(value, at);
      if (c !== 9 && c !== 10 && c !== 13) scheme += value[at];
    }
    return toLowerCase(scheme) === scriptScheme;
  };
  // The window a navigation aimed at this target (an attribute's value, or null) is followed
  // in, by its name, when that is not the document's own (null then): no target means the
  // document's base target.
  const otherWindow = (doc, target) => {
    let name = target;
    if (name === null || name === '') {
      const base = selectInDocument(doc, 'base[target]');
      name = base === null ? null : getAttribute(base, 'target');
    }
    return name !== null && name !== '' && toLowerCase(name) !== '_self' ? name : null;
  };
  // The window, by its name, into which submitting this form follows a javascript: address
  // out of its own window; null when it does not.
  const formScriptWindow = (form, submitter) => {
    const by = submitter !== null && submitter !== undefined ? submitter : null;
    const action = by !== null && hasAttribute(by, 'formaction') ? getAttribute(by, 'formaction')
      : getAttribute(form, 'action');
    if (!isScriptAddress(action)) return null;
    const target = by !== null && hasAttribute(by, 'formtarget') ? getAttribute(by, 'formtarget')
      : getAttribute(form, 'target');
    return otherWindow(ownerOf(form), target);
  };
  const quietButtons = { __proto__: null, reset: true, button: true };
  const submitInputs = { __proto__: null, submit: true, image: true };
  // The window, by its name, into which activating this element follows a javascript:
  // address out of its own window; null when it does not. An SVG link shown in another
  // window has no name for it.
  const scriptWindow = element => {
    const space = namespaceOf(element);
    const name = localNameOf(element);
    if (space === xhtml) {
      if (name === 'a' || name === 'area') {
        return isScriptAddress(getAttribute(element, 'href'))
          ? otherWindow(ownerOf(element), getAttribute(element, 'target')) : null;
      }
      if (name === 'button') {
        const type = getAttribute(element, 'type');
        if (type !== null && quietButtons[toLowerCase(type)]) return null;
        const form = formOfButton(element);
        return form !== null ? formScriptWindow(form, element) : null;
      }
      if (name === 'input') {
        const type = getAttribute(element, 'type');
        if (type === null || !submitInputs[toLowerCase(type)]) return null;
        const form = formOfInput(element);
        return form !== null ? formScriptWindow(form, element) : null;
      }
      return null;
    }
    if (space !== svg || name !== 'a') return null;
    if (!isScriptAddress(getAttribute(element, 'href')) &&
      !isScriptAddress(getAttributeNS(element, xlink, 'href')) &&
      !isScriptAddress(getAttribute(element, 'xlink:href'))) return null;
    const target = otherWindow(ownerOf(element), getAttribute(element, 'target'));
    return target === null && getAttributeNS(element, xlink, 'show') !== null ? '_blank' : target;
  };
  // A click reaches the elements on its way up from where it is given: through the slots
  // nodes are shown in and out of shadow trees, as the engine's event path goes, which is
  // also the way a click given to a node out of any document takes.
  // A closed root's slots are not named by the nodes shown in them, so they are looked for
  // among the slots of the closed roots pages made (closedRoots, filled as they are made).
  const closedRoots = new WeakMap(); // hosts, to the closed shadow roots pages made on them
  const modeOf = getter(ShadowRoot.prototype, 'mode');
  const assignedOf = uncurry(HTMLSlotElement.prototype.assignedNodes);
  const hostOrNull = node => {
    try { return hostOf(node); } catch { return null; }
  };
  const slotOf = (node, type) => {
    const open = type === 1 ? elementSlotOf(node) : type === 3 ? textSlotOf(node) : null;
    if (open !== null) return open;
    const parent = parentOf(node);
    const root = parent === null ? undefined : lookUp(closedRoots, parent);
    if (root === undefined) return null;
    const slots = selectAllInFragment(root, 'slot');
    for (let i = 0, n = countOf(slots); i < n; i++) {
      const assigned = assignedOf(slots[i]);
      for (let k = 0; k < assigned.length; k++) if (assigned[k] === node) return slots[i];
    }
    return null;
  };
  const clickScriptWindow = node => {
    for (let n = node; n !== null;) {
      const type = nodeTypeOf(n);
      const found = type === 1 ? scriptWindow(n) : null;
      if (found !== null) return found;
      let up = slotOf(n, type);
      if (up === null) up = parentOf(n);
      n = up !== null ? up : type === 11 ? hostOrNull(n) : null;
    }
    return null;
  };
  // A click the user gives inside a closed root shows the window only its host: the root's
  // own listener sees more, but the page's listeners come before it and can stop the click on
  // its way. So a click on such a host is not followed if anything in its root would follow
  // a javascript: address out of the window.
  const rootScriptWindow = root => {
    const found = selectAllInFragment(root, '*');
    for (let i = 0, n = countOf(found); i < n; i++) {
      const element = found[i];
      const named = scriptWindow(element);
      if (named !== null) return named;
      const inner = lookUp(closedRoots, element);
      const innerNamed = inner !== undefined ? rootScriptWindow(inner) : null;
      if (innerNamed !== null) return innerNamed;
    }
    return null;
  };
  const pathScriptWindow = path => {
    for (let i = 0; i < path.length; i++) {
      const node = path[i];
      try {
        if (nodeTypeOf(node) !== 1) continue;
      } catch { continue; } // a window
      const named = scriptWindow(node);
      if (named !== null) return named;
      const root = lookUp(closedRoots, node);
      const inRoot = root !== undefined ? rootScriptWindow(root) : null;
      if (inRoot !== null) return inRoot;
    }
    return null;
  };
  // The page's own listeners of a click or a submission run after the guard's check, and can
  // still aim the link or form elsewhere before it is followed. While the engine dispatches
  // the event (the user's click, key or submission), the microtasks run after each listener:
  // an observer the check starts reports the changes that can turn the event after the
  // listener that made them, and the event is cancelled when what it would follow now is
  // refused. An event a script gives runs its listeners without such pauses, and is followed
  // before the script goes on: the wrappers below look again when the engine's call returns
  // (followedByScript).
  // The observer sees every attribute of the nodes on the event's way and their children
  // coming and going (a node taken off its way and changed later), and the attributes that
  // aim a link or form anywhere in the document (another form taking a button by its id, a
  // base target). A base element put in anywhere can send a javascript: address followed at
  // home elsewhere, so once the event would follow one, every node put in is seen too; until
  // then a page's listener that builds its document is not slowed by a record per node.
  const dispatched = { __proto__: null, length: 0 }; // this task's events: their ways
  let activationWatch = null;
  let watchEnds = false;
  let wholeTrees = new WeakSet(); // documents whose every new node is seen, this task
  const later = uncurry(window.setTimeout);
  const wayScriptWindow = way => way.path !== null ? pathScriptWindow(way.path)
    : formScriptWindow(way.form, way.submitter);
  // Whether activating this element follows a javascript: address in any window.
  const holdsScript = element => {
    const space = namespaceOf(element);
    const name = localNameOf(element);
    if (space === svg) {
      return name === 'a' && (isScriptAddress(getAttribute(element, 'href')) ||
        isScriptAddress(getAttributeNS(element, xlink, 'href')) ||
        isScriptAddress(getAttribute(element, 'xlink:href')));
    }
    if (space !== xhtml) return false;
    if (name === 'a' || name === 'area') return isScriptAddress(getAttribute(element, 'href'));
    if (name !== 'button' && name !== 'input') return false;
    const form = name === 'button' ? formOfButton(element) : formOfInput(element);
    return form !== null && (isScriptAddress(getAttribute(element, 'formaction')) ||
      isScriptAddress(getAttribute(form, 'action')));
  };
  const wayHoldsScript = way => {
    if (way.path === null) {
      const by = way.submitter;
      return isScriptAddress(getAttribute(way.form, 'action')) ||
        (by !== null && by !== undefined && isScriptAddress(getAttribute(by, 'formaction')));
    }
    for (let i = 0; i < way.path.length; i++) {
      const node = way.path[i];
      try {
        if (nodeTypeOf(node) !== 1) continue;
      } catch { continue; } // a window
      if (holdsScript(node) || hasKey(closedRoots, node)) return true;
    }
    return false;
  };
  const aimFilter = ['href', 'target', 'show', 'action', 'formaction', 'formtarget', 'type',
    'form', 'id'];
  const aims = { __proto__: null, attributes: true, attributeFilter: aimFilter, subtree: true };
  const everything = { __proto__: null, attributes: true, childList: true, subtree: true };
  const ownChanges = { __proto__: null, attributes: true, childList: true };
  const watchDocument = (doc, whole) => {
    if (whole) put(wholeTrees, doc);
    observe(activationWatch, doc, isIn(wholeTrees, doc) ? everything : aims);
  };
  const onActivationChange = () => {
    for (let i = 0; i < dispatched.length; i++) {
      const way = dispatched[i];
      try {
        if (phaseOf(way.event) === 0) continue;
        if (wayScriptWindow(way) !== null) cancel(way.event);
        else if (wayHoldsScript(way)) watchDocument(way.doc, true);
      } catch { /* gone */ }
    }
  };
  const endActivationWatch = () => {
    watchEnds = false;
    dispatched.length = 0;
    wholeTrees = new WeakSet();
    if (activationWatch !== null) disconnect(activationWatch);
  };
  const watchNode = node => {
    const type = nodeTypeOf(node);
    if (type === 1) {
      observe(activationWatch, node, ownChanges);
      const root = lookUp(closedRoots, node);
      if (root !== undefined) observe(activationWatch, root, everything);
    } else if (type === 11) {
      observe(activationWatch, node, aims);
    }
  };
  const watchWay = (event, path, form, submitter) => {
    if (activationWatch === null) activationWatch = new Observer(onActivationChange);
    let doc = null;
    try { doc = ownerOf(path !== null ? targetOf(event) : form); } catch { /* a window */ }
    const way = { __proto__: null, event, path, form, submitter, doc };
    dispatched[dispatched.length++] = way;
    if (!watchEnds) {
      watchEnds = true;
      later(window, endActivationWatch, 0);
    }
    const nodes = path !== null ? path : [form, submitter];
    for (let i = 0; i < nodes.length; i++) {
      try { watchNode(nodes[i]); } catch { /* a window, or none */ }
    }
    try { if (doc !== null) watchDocument(doc, wayHoldsScript(way)); } catch { /* closed */ }
  };
  const onActivation = event => {
    try {
      const path = composedPathOf(event);
      if (pathScriptWindow(path) !== null) cancel(event);
      else watchWay(event, path, null, null);
    } catch { /* no event */ }
  };
  const onSubmit = event => {
    try {
      const form = targetOf(event);
      const submitter = submitterOf(event);
      if (formScriptWindow(form, submitter) !== null) cancel(event);
      else watchWay(event, null, form, submitter);
    } catch { /* not a form's */ }
  };
  // The window's, and each shadow root's, listeners come first in the capturing phase, before
  // the page's; clicks and submissions given by script go through the wrappers below.
  const watchActivations = target => {
    listen(target, 'click', onActivation, true);
    listen(target, 'submit', onSubmit, true);
  };
  // A window a link or form of a script's call followed a javascript: address into has not
  // run it yet: it runs in a later task. One the link or form names is reached by its name
  // and guarded first. One opened without a name cannot be reached from here, so the page's
  // renderer is ended before that task comes: the program ends the renderer of a page that
  // asks with this prompt, while the renderer waits for the answer.
  const openWindow = uncurry(window.open);
  const ask = uncurry(window.prompt);
  const rendererEnd = 'kelmora: end this renderer';
  const reachNamed = (doc, name) => {
    if (toLowerCase(name) !== '_blank') {
      try {
        reach(openWindow(viewOf(doc), '', name));
        return;
      } catch { /* not reached */ }
    }
    try { ask(window, rendererEnd); } catch { /* no dialogs */ }
  };
  const followedByScript = (from, element, form, submitter) => {
    for (let i = from; i < dispatched.length; i++) {
      const way = dispatched[i];
      try {
        const named = wayScriptWindow(way);
        if (named !== null) {
          reachNamed(ownerOf(way.path !== null ? targetOf(way.event) : way.form), named);
        }
      } catch { /* gone */ }
    }
    try {
      const named = form !== null ? formScriptWindow(form, submitter) : clickScriptWindow(element);
      if (named !== null) reachNamed(ownerOf(form !== null ? form : element), named);
    } catch { /* no node */ }
  };

  // Frames in shadow trees are no window's indexed or named children. Every shadow root a page
  // makes is watched, and the frames that come into it are guarded at the microtask after,
  // before any task can follow an address in them. A frame whose tree is out of any document
  // has no window yet; if its address is a javascript: one, it goes without it until the tree
  // joins a document: the frame then loads its empty document at once, is guarded at that
  // load, and gets its address back.
  const iframeWindowOf = getter(HTMLIFrameElement.prototype, 'contentWindow');
  const frameWindowOf = getter(HTMLFrameElement.prototype, 'contentWindow');
  const windowOfFrame = element => {
    try { return iframeWindowOf(element); } catch { /* not an iframe */ }
    try { return frameWindowOf(element); } catch { return null; }
  };
  const rootNodeOf = uncurry(Node.prototype.getRootNode);
  const parked = new WeakMap(); // frames out of any document, to the addresses they go without
  const guardShadowFrames = root => {
    const found = selectAllInFragment(root, 'iframe,frame');
    for (let i = 0, n = countOf(found); i < n; i++) {
      const element = found[i];
      const view = windowOfFrame(element);
      if (view !== null) {
        guard(view);
        continue;
      }
      const src = getAttribute(element, 'src');
      if (src !== null) forget(parked, element);
      if (!isScriptAddress(src)) continue;
      setKey(parked, element, src);
      removeAttribute(element, 'src');
    }
  };
  const onShadowChange = records => {
    let last = null;
    for (let i = 0; i < records.length; i++) {
      try {
        const root = rootNodeOf(recordTargetOf(records[i]));
        if (root === last || nodeTypeOf(root) !== 11) continue;
        last = root;
        guardShadowFrames(root);
      } catch { /* gone */ }
    }
  };
  const onShadowLoad = event => {
    onLoad(event);
    const element = targetOf(event);
    const view = windowOfFrame(element);
    if (view === null) return;
    guard(view);
    if (!hasKey(parked, element)) return;
    const src = lookUp(parked, element);
    forget(parked, element);
    if (getAttribute(element, 'src') !== null) return;
    stopEvent(event);
    setAttribute(element, 'src', src);
  };
  const shadowFilter = ['src'];
  let shadowWatch = null;
  const watchShadow = root => {
    try {
      watchActivations(root);
      listen(root, 'load', onShadowLoad, true);
      if (shadowWatch === null) shadowWatch = new Observer(onShadowChange);
      observe(shadowWatch, root, {
        __proto__: null, childList: true, subtree: true, attributes: true,
        attributeFilter: shadowFilter,
      });
    } catch { /* no root */ }
  };
  // The parser makes a declarative shadow root of a template element and takes the template
  // out, empty. An open root is watched as a script-made one is; nothing of ours can reach
  // into a closed one, so its host is taken out of the document before any address of its
  // frames is followed (the microtask this runs in comes first), and the page goes without it.
  const removedOf = getter(MutationRecord.prototype, 'removedNodes');
  const templateContentOf = getter(HTMLTemplateElement.prototype, 'content');
  const shadowRootOf = getter(Element.prototype, 'shadowRoot');
  const declaredRoot = node => {
    try {
      return nodeNameOf(node) === 'TEMPLATE' && templateContentOf(node) === null;
    } catch { return false; }
  };
  const takeDeclaredRoots = records => {
    for (let i = 0; i < records.length; i++) {
      const removed = removedOf(records[i]);
      for (let k = 0, n = countOf(removed); k < n; k++) {
        if (!declaredRoot(removed[k])) continue;
        const host = recordTargetOf(records[i]);
        try {
          const root = shadowRootOf(host);
          if (root !== null) {
            watchShadow(root);
            guardShadowFrames(root);
          } else if (parentOf(host) !== null) {
            removeChild(parentOf(host), host);
          }
        } catch { /* gone */ }
      }
    }
  };
  const wrapScriptAddresses = view => {
    const element = view.Element && view.Element.prototype;
    const attach = element && element.attachShadow;
    if (typeof attach === 'function') {
      fix(element, 'attachShadow', {
        attachShadow() {
          const root = apply(attach, this, arguments);
          if (modeOf(root) === 'closed') setKey(closedRoots, this, root);
          watchShadow(root);
          return root;
        },
      }.attachShadow, true);
    }
    const html = view.HTMLElement && view.HTMLElement.prototype;
    const click = html && html.click;
    if (typeof click === 'function') {
      fix(html, 'click', {
        click() {
          let refused = false;
          try { refused = clickScriptWindow(this) !== null; } catch { /* no node */ }
          if (refused) return;
          const from = dispatched.length;
          apply(click, this, arguments);
          followedByScript(from, this, null, null);
        },
      }.click, true);
    }
    const targets = view.EventTarget && view.EventTarget.prototype;
    const dispatch = targets && targets.dispatchEvent;
    if (typeof dispatch === 'function') {
      fix(targets, 'dispatchEvent', {
        dispatchEvent(event) {
          let clicks = false;
          try { clicks = eventTypeOf(event) === 'click'; } catch { /* no event */ }
          let refused = false;
          try { refused = clicks && clickScriptWindow(this) !== null; } catch { /* no node */ }
          if (refused) return false;
          const from = dispatched.length;
          const result = apply(dispatch, this, arguments);
          if (clicks || dispatched.length > from) {
            followedByScript(from, clicks ? this : null, null, null);
          }
          return result;
        },
      }.dispatchEvent, true);
    }
    const forms = view.HTMLFormElement && view.HTMLFormElement.prototype;
    const names = ['submit', 'requestSubmit'];
    for (let i = 0; i < names.length; i++) {
      const original = forms && forms[names[i]];
      if (typeof original !== 'function') continue;
      fix(forms, names[i], {
        [names[i]]() {
          let refused = false;
          try { refused = formScriptWindow(this, arguments[0]) !== null; } catch { /* no form */ }
          if (refused) return undefined;
          const from = dispatched.length;
          const result = apply(original, this, arguments);
          followedByScript(from, null, this, arguments[0]);
          return result;
        },
      }[names[i]], true);
    }
  };

  const wrapRealm = view => {
    const node = view.Node && view.Node.prototype;
    if (!node || isIn(wrapped, node)) return;
    put(wrapped, node);
    wrapInsertions(view);
    wrapListening(view.EventTarget && view.EventTarget.prototype);
    wrapSandboxSetters(view);
    wrapScriptAddresses(view);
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
    try { doc = documentOf(view); } catch { return; } // another origin's
    if (!doc || isIn(guarded, doc)) return;
    put(guarded, doc);
    const url = urlOf(doc);
    if (!startsWith(url, 'http:') && !startsWith(url, 'https:')) {
      for (let i = 0; i < sockets.length; i++) {
        try { delete view[sockets[i]]; } catch { /* gone */ }
      }
      confineWorkers(view);
      forbidPlugins(doc, confineAddresses(view));
    }
    try {
      const console = view.console;
      const names = getOwnPropertyNames(console);
      for (let i = 0; i < names.length; i++) {
        if (typeof console[names[i]] === 'function') fix(console, names[i], none, false);
      }
    } catch { /* no console */ }
    try { wrapRealm(view); } catch { /* closed */ }
    watch(view, doc);
    watchAddress(view);
  };

  // Whether the program read this document's source before the engine did, within the last few
  // seconds, and found it to make no frame as it is parsed: the list script
  // (frameless_list.js), which the profile runs right after this one in every document, hands
  // its list to a hook this script leaves on the window, and the parser is watched unless the
  // list names the document's address. This script's text stays the same while the list
  // changes, so the engine keeps its compiled form and sends the renderers only the small list.
  // The watch cannot wait for the list: observing a document once makes every later change of
  // it slower for good, also after the observer is gone. A page that calls the hook can only
  // start the watch of its own document; so can every list script a document runs (one made
  // while the program replaces the list runs the old and the new). When the hook cannot be put
  // on the window (a parent made the name its own before the document came), the parser is
  // watched at once.
  const listingHook = 'kelmoraFramelessSources';
  const cutAddress = url => {
    const hash = indexOf(url, '#');
    if (hash >= 0) url = slice(url, 0, hash);
    const query = indexOf(url, '?');
    return query >= 0 ? slice(url, 0, query) : url;
  };
  const offerListing = (view, doc) => {
    const hook = addresses => {
      try {
        if (hasKey(parsers, doc) || documentOf(view) !== doc || stateOf(doc) !== 'loading') return;
        const url = cutAddress(urlOf(doc));
        for (let i = 0; i < addresses.length; i++) {
          if (addresses[i] === url) return;
        }
      } catch { /* not a list: watched */ }
      watchParser(view, doc);
    };
    try {
      defineProperty(view, listingHook, {
        __proto__: null, value: hook, writable: false, enumerable: false, configurable: true,
      });
      return view[listingHook] === hook;
    } catch {
      return false;
    }
  };

  guard(window);
  try {
    if (stateOf(document) === 'loading' && !offerListing(window, document)) {
      watchParser(window, document);
    }
  } catch { /* closed */ }
})();
