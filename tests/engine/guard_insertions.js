// What the engine's node insertions and writes do in a guarded page, case by case: what each
// returns or throws (the error's name), with the arguments pages give them and with ones
// they should refuse, for plain nodes and for frames, and across windows. The guard puts
// functions of its own in their place, which must do just what the engine's do. Once done,
// the page's title is "inserted " and the results by case, as JSON.
(() => {
  'use strict';
  const el = () => document.createElement('p');
  const host = () => document.body.appendChild(document.createElement('div'));
  const loadingFrame = () => {
    const f = document.createElement('iframe');
    f.src = 'frame.htm';
    return f;
  };
  const otherDocument = () => host().appendChild(document.createElement('iframe')).contentDocument;
  const cases = {
    'appendChild returns its node': () => { const p = el(); return host().appendChild(p) === p; },
    'appendChild()': () => host().appendChild(),
    'appendChild of a string': () => host().appendChild('x'),
    'appendChild on no node': () => Node.prototype.appendChild.call({}, el()),
    'appendChild of an ancestor': () => { const h = host(); return h.appendChild(h.parentNode); },
    'appendChild of a document': () => host().appendChild(document),
    'insertBefore(node)': () => host().insertBefore(el()),
    'insertBefore(node, undefined) appends': () => {
      const h = host();
      h.append('a');
      const p = el();
      h.insertBefore(p, undefined);
      return h.lastChild === p;
    },
    'insertBefore before a stranger': () => host().insertBefore(el(), el()),
    'insertBefore with three arguments': () => {
      const p = el();
      return host().insertBefore(p, null, 'x') === p;
    },
    'replaceChild returns the old child': () => {
      const h = host();
      const old = h.appendChild(el());
      return h.replaceChild(el(), old) === old;
    },
    'replaceChild(node)': () => host().replaceChild(el()),
    'append of strings and nodes': () => {
      const h = host();
      h.append('a', el(), 'b');
      return h.textContent + h.childNodes.length;
    },
    'append()': () => { const h = host(); return h.append() === undefined && h.childNodes.length; },
    'prepend, before, after, replaceWith': () => {
      const h = host();
      const p = h.appendChild(el());
      h.prepend('1');
      p.before('2');
      p.after('3');
      p.replaceWith('4');
      return h.textContent;
    },
    'replaceWith of a node without a parent': () => el().replaceWith(el()),
    'a frame inserted before a stranger': () => {
      const f = loadingFrame();
      try {
        host().insertBefore(f, el());
      } catch (e) {
        return e.name + ' ' + f.getAttribute('src');
      }
      return 'inserted';
    },
    'a frame appended': () => {
      const n = window.frames.length;
      const f = loadingFrame();
      return (host().appendChild(f) === f) + ' ' + (window.frames.length - n) + ' ' +
        f.getAttribute('src');
    },
    'a node of another window': () => {
      const p = otherDocument().createElement('p');
      host().appendChild(p);
      return p.ownerDocument === document;
    },
    'into another window': () => {
      const other = otherDocument();
      const p = el();
      other.body.appendChild(p);
      return p.ownerDocument === other;
    },
    'writes into a document': () => {
      const d = otherDocument();
      d.write('<p>a</p>');
      d.writeln('<b>b</b>');
      d.write(1, '<i>c</i>');
      d.close();
      return d.body.innerHTML;
    },
    'write()': () => { const d = otherDocument(); d.write(); d.close(); return d.body.innerHTML; },
    'write on no document': () => Document.prototype.write.call(el(), 'x'),
    'lengths and names': () => ['appendChild', 'insertBefore', 'replaceChild'].map(
      n => n + Node.prototype[n].length + Node.prototype[n].name).concat(
      ['append', 'prepend', 'before', 'after', 'replaceWith', 'replaceChildren'].map(
        n => n + Element.prototype[n].length + Element.prototype[n].name)).concat(
      ['write', 'writeln'].map(
        n => n + Document.prototype[n].length + Document.prototype[n].name)).join(' '),
  };
  window.onload = () => {
    const results = {};
    for (const name in cases) {
      try {
        results[name] = String(cases[name]());
      } catch (e) {
        results[name] = e.name;
      }
    }
    document.title = 'inserted ' + JSON.stringify(results);
  };
})();
