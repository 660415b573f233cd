// Runs in every document right after the guard (page_guard.js), before any of the page's own
// code: hands the guard's hook the addresses whose pages the program read within the last few
// seconds and found to make no frame as they are parsed (guard_script.cpp writes them in). The
// guard leaves the hook only on the window of a document being parsed; it is called as the
// window holds it, with nothing a page could have changed before.
(() => {
  'use strict';
  const addresses = [];
  const hook = window.kelmoraFramelessSources;
  if (typeof hook === 'function') hook(addresses);
})();
