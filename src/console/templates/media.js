// The media library's uploads: files chosen in the field or dropped on the
// zone go one request each (no request nears the host's body limit, and
// each file's refusal is its own), then the page shows the library again.
(function () {
  'use strict';
  var form = document.getElementById('media-upload');
  if (!form || !window.fetch || !window.FormData) return;
  var zone = document.getElementById('drop-zone');
  var input = document.getElementById('media-files');
  var status = document.getElementById('media-upload-status');

  function sendOne(file) {
    var data = new FormData();
    data.append('Action', 'upload');
    data.append('format', 'json');
    data.append('MediaFile', file, file.name);
    return fetch(form.action, {method: 'POST', body: data, credentials: 'same-origin'})
      .then(function (res) { return res.json(); })
      .then(function (answer) {
        var item = answer.items && answer.items[0];
        if (item && item.error) return file.name + ': ' + item.error;
        if (answer.error) return file.name + ': ' + answer.error;
        return '';
      })
      .catch(function (e) { return file.name + ': ' + e.message; });
  }

  function send(files) {
    var failures = [];
    var chain = Promise.resolve();
    files.forEach(function (file) {
      chain = chain.then(function () {
        status.textContent = form.getAttribute('data-sending').replace('%1', file.name);
        return sendOne(file).then(function (failure) { if (failure) failures.push(failure); });
      });
    });
    return chain.then(function () {
      if (failures.length === 0) { window.location.reload(); return; }
      status.textContent = failures.join(' ') + ' ';
      var again = document.createElement('a');
      again.href = form.action;
      again.id = 'media-show-again';
      again.textContent = form.getAttribute('data-again');
      status.appendChild(again);
      status.classList.add('error');
    });
  }

  form.addEventListener('submit', function (event) {
    if (!input.files || input.files.length === 0) return;
    event.preventDefault();
    send(Array.prototype.slice.call(input.files));
  });
  zone.addEventListener('dragover', function (event) {
    event.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', function () { zone.classList.remove('over'); });
  zone.addEventListener('drop', function (event) {
    event.preventDefault();
    zone.classList.remove('over');
    if (event.dataTransfer && event.dataTransfer.files.length > 0)
      send(Array.prototype.slice.call(event.dataTransfer.files));
  });
})();
