// The administration page's result page draws its boxes and its progress bar
// with pictures of the site's admin "images" folder that say nothing a text
// beside them does not: assistive technology is told to pass them by, also
// while a streamed page is still arriving.
(function () {
  'use strict';
  const kDrawing = /\/admin\/images\/[^/]*$/i;
  function mark(img) {
    if (!img.hasAttribute('alt') && kDrawing.test(img.src)) img.setAttribute('alt', '');
  }
  function markIn(node) {
    if (node.nodeName === 'IMG') mark(node);
    else if (node.querySelectorAll) node.querySelectorAll('img').forEach(mark);
  }
  new MutationObserver((records) => {
    for (const record of records) record.addedNodes.forEach(markIn);
  }).observe(document.documentElement, { childList: true, subtree: true });
})();
