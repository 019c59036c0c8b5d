// Start-up timing for the benchmark, added to the page only when the program
// runs with VANTREL_TRACE_STARTUP set; the shell calls this function with
// that variable's value, a CSS selector. Each report is an event and a time
// in milliseconds since the epoch:
//   first-paint     the first contentful paint is on screen
//   selector-found  an element that matches the selector is in the page
//   selector-paint  that element is on screen
// A frame begins only once the one before it has been shown, so the first
// animation frame that begins after a paint marks that paint as shown.
(function (selector) {
  'use strict';
  var channel = window.webkit.messageHandlers.vantrelTrace;
  function report(event) {
    channel.postMessage(event + ' ' + (performance.timeOrigin + performance.now()).toFixed(3));
  }

  var paints = new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (entry) {
      if (entry.name !== 'first-contentful-paint') return;
      paints.disconnect();
      requestAnimationFrame(function () {
        report('first-paint');
      });
    });
  });
  paints.observe({ type: 'paint', buffered: true });

  var elements = new MutationObserver(function () {
    if (!document.querySelector(selector)) return;
    elements.disconnect();
    report('selector-found');
    // The first frame paints the element; the second begins once it shows.
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        report('selector-paint');
      });
    });
  });
  elements.observe(document, { childList: true, subtree: true });
})
