// Our page about a help topic's link to the web (web_link.h). Its button hands the address on
// only once the page has been in full view for half a second: not faded, moved, covered or
// clipped by a page around it, which could otherwise put ours under the user's pointer
// unseen and take a click meant for itself.
(() => {
  'use strict';
  const button = document.getElementById('open');
  let since = -1; // when the button came into full view; -1 while it is not
  new window.IntersectionObserver(entries => {
    for (const entry of entries) {
      since = entry.isVisible ? (since < 0 ? entry.time : since) : -1;
    }
  }, { trackVisibility: true, delay: 100 }).observe(button);
  button.addEventListener('click', event => {
    if (since < 0 || window.performance.now() - since < 500) event.preventDefault();
  });
  // The help viewer around the page cannot read its title, so the page tells it, once the
  // viewer has seen the frame load.
  window.addEventListener('load', () => {
    if (window.parent !== window) window.parent.postMessage({ title: document.title }, '*');
  });
})();
