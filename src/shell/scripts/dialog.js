// The dialog component's page script: the page's alert shows a native
// message box and returns at once; its confirm asks a native confirmation
// box and returns a Promise of true (OK) or false. prompt stays the web
// view's own.
(function () {
  'use strict';
  var shell = window.__VANTREL__;
  if (!shell) return;

  function text(message) {
    return message === undefined ? '' : String(message);
  }

  window.alert = function (message) {
    shell.invoke('plugin:dialog|message', { message: text(message) }).catch(function () {});
  };
  window.confirm = function (message) {
    return shell.invoke('plugin:dialog|confirm', { message: text(message) });
  };
})();
