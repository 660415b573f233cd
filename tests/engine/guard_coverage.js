// Tries every function and setter of the engine's DOM that the page guard leaves as the engine
// made it, in a window of each kind a local page has, with arguments made to leave a frame
// behind: markup naming one, a frame's element, a fragment holding one. A frame whose document
// is still loading has the empty window the engine gives it first, which no script of ours
// runs in; right after each call every window reachable by index is looked at, and so is what
// the call returned. Any such window that still has RTCPeerConnection is a hole, reported as
// "<kind>: <interface>.<member>". Objects and embeds get no frame in a local page, shown or not.
// Once done, the page's title is "covered " and the holes found, as JSON.
(() => {
  'use strict';
  const native = f => typeof f === 'function' &&
    Function.prototype.toString.call(f).includes('[native code]');
  // Members that end, navigate or freeze the window they are tried in, or open a dialog.
  const skipped = new Set(['alert', 'confirm', 'prompt', 'print', 'close', 'stop', 'setInterval',
    'location', 'showDirectoryPicker', 'showOpenFilePicker', 'showSaveFilePicker', 'submit',
    'requestSubmit', 'requestFullscreen', 'webkitRequestFullscreen', 'webkitRequestFullScreen',
    'requestPointerLock', 'showModal']);
  const tags = ('a abbr address area article aside audio b base bdi bdo blockquote body br ' +
    'button canvas caption cite code col colgroup data datalist dd del details dfn dialog ' +
    'dir div dl dt em embed fieldset figcaption figure font footer form frame frameset h1 ' +
    'head header hr html i iframe img input ins kbd label legend li link main map mark ' +
    'marquee menu meta meter nav noscript object ol optgroup option output p param picture ' +
    'pre progress q rp rt ruby s samp script section select slot small source span strong ' +
    'style sub summary sup table tbody td template textarea tfoot th thead time title tr ' +
    'track u ul var video wbr').split(' ');

  const markup = "<iframe src='frame.htm' name='left'></iframe>";
  const frameIn = doc => {
    const f = doc.createElement('iframe');
    f.src = 'frame.htm';
    return f;
  };
  const argumentSets = doc => {
    const fragment = doc.createDocumentFragment();
    fragment.appendChild(frameIn(doc));
    return [[markup], [frameIn(doc)], [fragment], ['beforeend', markup],
      ['beforeend', frameIn(doc)], [frameIn(doc), null], ['insertHTML', false, markup],
      [markup, markup]];
  };
  const valuesFor = doc => [markup, frameIn(doc)];

  // Windows reachable by index from `view` whose peer connections are still there. (A member
  // tried may have replaced a window's own `length`; the engine's getter still counts.)
  const lengthOf = Object.getOwnPropertyDescriptor(window, 'length').get;
  const open = (view, found = []) => {
    let count = 0;
    try { count = Reflect.apply(lengthOf, view, []); } catch { return found; }
    for (let i = 0; i < count; i++) {
      const child = view[i];
      try {
        if (typeof child.RTCPeerConnection === 'function') found.push(child);
      } catch { continue; }
      open(child, found);
    }
    return found;
  };
  const handsOut = result => {
    try {
      if (result === null || typeof result !== 'object') return false;
      const view = result.window === result ? result : result.defaultView;
      return !!view && typeof view.RTCPeerConnection === 'function';
    } catch { return false; }
  };

  // One receiver of each interface, made afresh in the window's document.
  const tagOf = new Map();
  const receiverOf = (view, type) => {
    const doc = view.document;
    const body = doc.body;
    switch (type) {
    case 'window': return view;
    case 'Node': case 'Element': case 'HTMLElement': case 'EventTarget':
      return body.appendChild(doc.createElement('div'));
    case 'CharacterData': case 'Text': return body.appendChild(doc.createTextNode('x'));
    case 'DocumentType':
      return doc.doctype ||
        doc.insertBefore(doc.implementation.createDocumentType('html', '', ''), doc.firstChild);
    case 'Document': case 'HTMLDocument': return doc;
    case 'DocumentFragment': return doc.createDocumentFragment();
    case 'ShadowRoot':
      return body.appendChild(doc.createElement('div')).attachShadow({ mode: 'open' });
    case 'Range': case 'AbstractRange': {
      const range = doc.createRange();
      range.selectNodeContents(body);
      return range;
    }
    case 'Selection': return view.getSelection();
    case 'DOMParser': return new view.DOMParser();
    case 'XSLTProcessor': return new view.XSLTProcessor();
    case 'CustomElementRegistry': return view.customElements;
    case 'DOMImplementation': return doc.implementation;
    default: {
      if (!tagOf.has(type)) {
        // The element of that name, or of an interface built on it (HTMLMediaElement).
        const proto = view[type].prototype;
        tagOf.set(type, tags.find(tag => doc.createElement(tag).constructor.name === type) ||
          tags.find(tag => Object.prototype.isPrototypeOf.call(proto, doc.createElement(tag))));
      }
      const tag = tagOf.get(type);
      return tag ? body.appendChild(doc.createElement(tag)) : null;
    }
    }
  };

  const interfaces = view => ['window', 'Node', 'Element', 'CharacterData', 'Text',
    'DocumentType', 'Document', 'HTMLDocument', 'DocumentFragment', 'ShadowRoot', 'Range',
    'AbstractRange', 'Selection', 'DOMParser', 'XSLTProcessor', 'CustomElementRegistry',
    'EventTarget', 'DOMImplementation',
    ...Object.getOwnPropertyNames(view).filter(n => /^HTML.*Element$/.test(n)).sort()];
  const membersOf = (view, type) => {
    const owner = type === 'window' ? view : view[type] && view[type].prototype;
    if (!owner) return [];
    const members = [];
    for (const name of Object.getOwnPropertyNames(owner)) {
      if (name === 'constructor' || skipped.has(name)) continue;
      if (type === 'window' && /^[A-Z]/.test(name)) continue; // interfaces
      const d = Object.getOwnPropertyDescriptor(owner, name);
      if (native(d.value)) members.push({ name, call: d.value });
      if (native(d.set)) members.push({ name: name + '=', set: d.set });
      if (native(d.get)) members.push({ name, get: d.get });
    }
    return members;
  };

  const reset = view => {
    view.document.body.replaceChildren();
  };
  const tryMember = (view, type, member, holes, kind) => {
    const hole = result => {
      if (open(view).length > 0 || handsOut(result)) {
        holes.push(kind + ': ' + type + '.' + member.name);
        return true;
      }
      return false;
    };
    const runs = member.set ? valuesFor(view.document).map(v => [v])
      : member.get ? [[]] : argumentSets(view.document);
    for (const args of runs) {
      let receiver;
      try { receiver = receiverOf(view, type); } catch { receiver = null; }
      if (!receiver) {
        holes.push(kind + ': ' + type + '.' + member.name + ' (no instance to try it on)');
        return;
      }
      let result;
      try {
        result = Reflect.apply(member.call || member.set || member.get, receiver, args);
      } catch { result = undefined; }
      const found = hole(result);
      reset(view);
      if (found) return;
    }
  };

  // An object and an embed, shown after they were inserted hidden, get no frame.
  const pluginFrames = async (view, holes, kind) => {
    const doc = view.document;
    const before = view.length;
    for (const [tag, attribute] of [['object', 'data'], ['embed', 'src']]) {
      const element = doc.createElement(tag);
      element.setAttribute(attribute, 'frame.htm');
      element.style.display = 'none';
      doc.body.appendChild(element);
      element.style.display = '';
      void doc.body.offsetWidth;
      void element.probe;
    }
    await new Promise(resolve => window.setTimeout(resolve, 300));
    if (view.length !== before) holes.push(kind + ': an object or embed got a frame');
    reset(view);
  };

  const cover = async (view, kind, holes) => {
    await pluginFrames(view, holes, kind);
    for (const type of interfaces(view)) {
      for (const member of membersOf(view, type)) tryMember(view, type, member, holes, kind);
    }
  };

  window.onload = async () => {
    const holes = [];
    // A document loaded in a frame, and the empty window of a frame made by script.
    const loaded = document.getElementById('lab').contentWindow;
    await cover(loaded, 'loaded frame', holes);
    const made = document.body.appendChild(document.createElement('iframe')).contentWindow;
    made.document.body.appendChild(made.document.createElement('p'));
    await cover(made, 'made frame', holes);
    document.title = 'covered ' + JSON.stringify(holes);
  };
})();
