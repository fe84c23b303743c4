// The console's few behaviours; every page works without them, only less comfortably.
(function () {
  'use strict';

  // Buttons that ask before they act (deleting articles).
  document.addEventListener('click', function (event) {
    var button = event.target.closest('button[data-confirm]');
    if (button && !window.confirm(button.getAttribute('data-confirm'))) event.preventDefault();
  });

  // The rich editor (rich_editor.js), while it shows the body, takes the
  // insertion and cancels the event; else the text goes into the textarea.
  function insertAtCursor(area, text) {
    var taken = !area.dispatchEvent(new CustomEvent('orvo-insert', { detail: text, cancelable: true }));
    if (taken) return;
    var start = area.selectionStart, end = area.selectionEnd;
    area.setRangeText(text, start, end, 'end');
    area.focus();
    area.dispatchEvent(new Event('input', { bubbles: true }));
  }

  function attribute(value) {
    return value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  // The form's token names this editing of an article, not this load of the
  // page: Back loads the page again with a fresh token while the browser puts
  // back what was typed, so the history entry keeps the first one, and the
  // form sent again shows the article its first sending stored.
  function keepFormToken(form) {
    var token = form.querySelector('input[name=FormToken]');
    if (!token) return;
    var kept = window.history.state && window.history.state.formToken;
    if (kept) token.value = kept;
    else window.history.replaceState(Object.assign({}, window.history.state, { formToken: token.value }), '');
  }

  function setUpEditor(form) {
    keepFormToken(form);
    var area = document.getElementById('Content');
    var category = document.getElementById('CategoryID');
    var categoryName = document.getElementById('CategoryName');
    category.addEventListener('change', function () {
      var option = category.options[category.selectedIndex];
      categoryName.value = option ? option.getAttribute('data-name') || '' : '';
    });
    document.getElementById('insert-page').addEventListener('click', function () {
      insertAtCursor(area, '[qx:page]');
    });
    document.getElementById('insert-link').addEventListener('click', function () {
      var address = window.prompt(this.getAttribute('data-prompt'), 'http://');
      if (!address) return;
      var selected = area.value.substring(area.selectionStart, area.selectionEnd) || address;
      insertAtCursor(area, '<a href="' + attribute(address) + '">' + selected + '</a>');
    });
    document.getElementById('insert-image').addEventListener('click', function () {
      var address = window.prompt(this.getAttribute('data-prompt'), 'http://');
      if (address) insertAtCursor(area, '<img src="' + attribute(address) + '" alt="">');
    });
    var upload = document.getElementById('upload-image');
    var file = document.getElementById('ImageFile');
    var status = document.getElementById('upload-status');
    upload.addEventListener('click', function () {
      if (!file.files.length) { file.focus(); return; }
      var data = new FormData();
      data.append('ImageFile', file.files[0]);
      status.textContent = '…';
      fetch('/admin/news/NewsUpload.asp', { method: 'POST', body: data, credentials: 'same-origin' })
        .then(function (response) {
          return response.text().then(function (text) { return { ok: response.ok, text: text.trim() }; });
        })
        .then(function (answer) {
          if (!answer.ok) throw new Error(answer.text);
          insertAtCursor(area, '<img src="' + attribute(answer.text) + '" alt="">');
          status.textContent = upload.getAttribute('data-done') + ' ' + answer.text;
          status.setAttribute('data-address', answer.text);
          file.value = '';
        })
        .catch(function (error) {
          status.textContent = upload.getAttribute('data-failed') + ' ' + error.message;
        });
    });
    // The placements go as one run of digits ("13"), as the article stores them.
    form.addEventListener('formdata', function (event) {
      var digits = '';
      form.querySelectorAll('input.rate:checked').forEach(function (box) { digits += box.value; });
      event.formData.delete('NewsRate');
      event.formData.set('NewsRate', digits);
    });
  }

  function setUpRegeneration(form) {
    var frame = document.getElementById('progress');
    var done = document.getElementById('ref-done');
    var started = false;
    form.addEventListener('submit', function () { started = true; done.hidden = true; });
    frame.addEventListener('load', function () { if (started) done.hidden = false; });
  }

  // Whether the public site shows each article's last change: the page says
  // it as it was at load; this asks again every 300 ms while an article
  // shown is not live. The words come from the holder's data attributes.
  function followPublishStates(holder) {
    function filled(text, value) {
      return text.replace('%1', function () { return String(value); });
    }
    function shown(state) {
      if (state.live) return holder.getAttribute('data-live');
      if (state.failing > 0) return filled(holder.getAttribute('data-failing'), state.error);
      return filled(holder.getAttribute('data-pending'), state.pending);
    }
    function show(span, state) {
      span.textContent = shown(state);
      span.className = 'publish-state ' + (state.live ? 'live' : state.failing > 0 ? 'failing' : 'publishing');
      span.setAttribute('data-live', state.live ? '1' : '0');
    }
    var loggedOut = false;
    function ask(span) {
      var address = '/admin/news/PublishState.asp?NewsID=' + encodeURIComponent(span.getAttribute('data-news-id'));
      return fetch(address, { credentials: 'same-origin', cache: 'no-store' })
        .then(function (response) {
          if (response.status === 401) loggedOut = true;
          // An article deleted meanwhile keeps what it said.
          if (response.status === 404) span.setAttribute('data-live', 'gone');
          return response.ok ? response.json() : null;
        })
        .then(function (state) { if (state) show(span, state); })
        .catch(function () { /* asked again at the next round */ });
    }
    function round() {
      var waiting = holder.querySelectorAll('.publish-state[data-live="0"]');
      if (!waiting.length || loggedOut) return;
      Promise.all(Array.prototype.map.call(waiting, ask)).then(function () {
        window.setTimeout(round, 300);
      });
    }
    window.setTimeout(round, 300);
  }

  document.addEventListener('DOMContentLoaded', function () {
    document.querySelectorAll('.publish-states').forEach(followPublishStates);
    var editor = document.getElementById('editor-form');
    if (editor) setUpEditor(editor);
    var regeneration = document.getElementById('ref-form');
    if (regeneration) setUpRegeneration(regeneration);
  });
})();
