// The editor's lease of the article it has open: a heartbeat now and then
// keeps it (and brings back who else is editing), leaving the page ends it.
(function () {
  'use strict';
  var notice = document.getElementById('lease-notice');
  if (!notice || !window.fetch) return;
  var target = notice.getAttribute('data-target');
  var beat = Number(notice.getAttribute('data-beat')) || 30000;
  // The lease's end as this page last set it: leaving ends only that one,
  // not the lease of a page of the same article opened since (a reload).
  var until = notice.getAttribute('data-until') || '';
  var url = '/admin/news/EditLease.asp';
  var timer = null;

  function form(extra) {
    var body = new URLSearchParams({ Target: target });
    if (extra) {
      body.set('End', '1');
      body.set('Until', until);
    }
    return body;
  }

  function heartbeat() {
    fetch(url, { method: 'POST', body: form(false), credentials: 'same-origin' })
      .then(function (r) { return r.ok ? r.json() : null; })
      .then(function (answer) {
        if (!answer) return;
        if (typeof answer.editing === 'string') notice.textContent = answer.editing;
        if (answer.until) until = String(answer.until);
      })
      .catch(function () { /* the next beat tries again */ });
  }

  function start() {
    if (timer === null) timer = setInterval(heartbeat, beat);
  }

  window.addEventListener('pagehide', function () {
    clearInterval(timer);
    timer = null;
    if (navigator.sendBeacon) navigator.sendBeacon(url, form(true));
  });
  // Back to a page kept in the browser's cache: the lease ended when it was left.
  window.addEventListener('pageshow', function (event) {
    if (event.persisted) heartbeat();
    start();
  });
  start();
})();
