// The page's one client of the shell, installed before any page script:
// window.__VANTREL__.invoke(name, args) -> Promise. The promise resolves
// with the command's JSON answer and rejects with its error string.
(function () {
  'use strict';
  if (window.__VANTREL__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.vantrel;

  function invoke(name, args) {
    if (!channel) return Promise.reject('the shell bridge is not available on this page');
    var message;
    try {
      message = JSON.stringify({ cmd: String(name), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return channel.postMessage(message).then(
      function (text) {
        var answer = JSON.parse(text);
        if (answer.ok) return answer.value;
        throw answer.error;
      },
      function (error) {
        throw String(error && error.message !== undefined ? error.message : error);
      }
    );
  }

  Object.defineProperty(window, '__VANTREL__', {
    value: Object.freeze({ invoke: invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
