// The process component's page script: a click on a link (or inside one)
// whose target is "_blank" and whose address is a web, mail or telephone
// address opens it with the system's handler, not in the window.
(function () {
  'use strict';
  var shell = window.__VANTREL__;
  if (!shell) return;
  var external = /^(https?:\/\/|mailto:|tel:)/i;

  document.addEventListener(
    'click',
    function (event) {
      var node = event.target;
      var element = node && node.nodeType === 1 ? node : node && node.parentElement;
      var link = element ? element.closest('a') : null;
      if (!link || link.target !== '_blank') return;
      var href = link.href;
      if (!external.test(href)) return;
      event.preventDefault();
      shell.invoke('plugin:shell|open', { path: href }).catch(function () {});
    },
    true
  );
})();
