// Keeps what is typed in the editor, so that no text is lost when the session
// runs out: on the server (Autosave.asp) when the form changed and a save is
// due, every `data-interval` seconds and a little before the session's
// `data-timeout` seconds run out; in this browser's localStorage (per user
// and target) whenever the server cannot take it. When the editor opens with
// a kept text that the form does not hold, it offers it back. On the console
// home it lists the texts this browser keeps beside the server's.
// A new article's first text that the server makes a draft of turns the
// editor into that draft's (its DraftID in the form, its address in the
// bar), so that every later save, and the buttons, act on that draft.
// The page's #autosave (or #unsaved on the home) holds the settings and the
// words; a test may change the settings while the page runs.
(function () {
  'use strict';

  var kPage = '/admin/news/Autosave.asp';
  var kTick = 250;  // ms between looks at the clock
  var kAnswerWait = 5000;  // ms a save may take before the form is sent anyway
  var kWhole = /^[1-9][0-9]{0,17}$/;

  // --- The texts this browser keeps --------------------------------------

  function keyOf(user, target) { return 'orvo-autosave|' + user + '|' + target; }

  function readLocal(user, target) {
    try {
      var kept = JSON.parse(window.localStorage.getItem(keyOf(user, target)) || 'null');
      return kept && typeof kept.fields === 'string' && typeof kept.savedAt === 'number' ? kept : null;
    } catch (e) {
      return null;
    }
  }

  function writeLocal(user, target, fields) {
    try {
      window.localStorage.setItem(keyOf(user, target), JSON.stringify({ fields: fields, savedAt: Date.now() }));
      return true;
    } catch (e) {
      return false;  // storage full or refused: the notice still says the server has it not
    }
  }

  function dropLocal(user, target) {
    try { window.localStorage.removeItem(keyOf(user, target)); } catch (e) { /* nothing kept */ }
  }

  function localTargets(user) {
    var prefix = keyOf(user, ''), found = [];
    try {
      for (var i = 0; i < window.localStorage.length; i++) {
        var key = window.localStorage.key(i);
        if (key && key.indexOf(prefix) === 0) found.push(key.substring(prefix.length));
      }
    } catch (e) { /* none readable */ }
    return found;
  }

  // --- Forms as text --------------------------------------------------------

  // The editor's target, by the server's rule (console/articles/autosave_target.h).
  function targetOf(form) {
    var news = form.querySelector('input[name=NewsID]');
    var draft = form.querySelector('input[name=DraftID]');
    if (news && kWhole.test(news.value)) return 'news:' + news.value;
    if (draft && kWhole.test(draft.value)) return 'draft:' + draft.value;
    return 'new';
  }

  // The form urlencoded as the browser sends it, without its token: a kept
  // text is sent again under a fresh one.
  function formText(form) {
    var data = new FormData(form);  // fires 'formdata': the placements as one run of digits
    data.delete('FormToken');
    return new URLSearchParams(data).toString();
  }

  function valuesOf(text) {
    var values = {};
    new URLSearchParams(text).forEach(function (value, name) {
      (values[name] = values[name] || []).push(value);
    });
    return values;
  }

  // What the person typed, for comparing: the hidden fields come from the
  // server and say nothing of the text.
  function typed(form, text) {
    var hidden = {}, out = [];
    form.querySelectorAll('input[type=hidden]').forEach(function (input) { hidden[input.name] = true; });
    new URLSearchParams(text).forEach(function (value, name) { if (!hidden[name]) out.push([name, value]); });
    return JSON.stringify(out);
  }

  // Fills the form from a kept text. Hidden fields stay as the server gave
  // them (the article may have moved since), but for `Version`: the text was
  // typed on that version, and a change stored since must meet it as a conflict.
  function restore(form, text) {
    var values = valuesOf(text);
    Array.prototype.forEach.call(form.elements, function (field) {
      if (!field.name || field.disabled || field.type === 'file' || field.name === 'FormToken') return;
      if (field.type === 'hidden' && field.name !== 'Version') return;
      var given = values[field.name];
      if (field.type === 'checkbox' || field.type === 'radio') {
        // A placement box is sent as one of the digits of NewsRate.
        var rate = field.classList.contains('rate');
        field.checked = !!given && given.some(function (v) {
          return v === field.value || (rate && v.indexOf(field.value) >= 0);
        });
      } else if (field.tagName === 'SELECT' || field.tagName === 'TEXTAREA' || field.tagName === 'INPUT') {
        field.value = given && given.length ? given.shift() : '';
      } else {
        return;
      }
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.dispatchEvent(new Event('change', { bubbles: true }));
    });
  }

  // --- Times ----------------------------------------------------------------

  function two(n) { return (n < 10 ? '0' : '') + n; }

  // "YYYY-MM-DD HH:MM:SS" as a Date of this browser's clock face.
  function dateOf(text) {
    var m = /^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)$/.exec(text || '');
    return m ? new Date(+m[1], m[2] - 1, +m[3], +m[4], +m[5], +m[6]) : null;
  }

  function dayOf(d) { return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()); }

  // "10:42", with the day when it is not `today`'s.
  function shownTime(d, today) {
    var time = two(d.getHours()) + ':' + two(d.getMinutes());
    return dayOf(d) === dayOf(today) ? time : dayOf(d) + ' ' + time;
  }

  function seconds(value, otherwise) {
    var n = parseFloat(value);
    return isFinite(n) && n > 0 ? n : otherwise;
  }

  function filled(text, value) {
    return (text || '').replace('%1', function () { return value; });
  }

  // --- The editor -----------------------------------------------------------

  function setUpEditor(holder, form) {
    var user = holder.getAttribute('data-user') || '';
    var target = targetOf(form);
    var offer = document.getElementById('autosave-offer');
    var problem = document.getElementById('autosave-problem');
    var status = document.getElementById('autosave-status');
    var lastSaved = formText(form);  // what the server holds of this form
    // The session counts from this page's last request: the page itself, then each save.
    var lastContact = window.performance && performance.timeOrigin ? performance.timeOrigin : Date.now();
    var lastAttempt = Date.now();
    var dirty = false, saving = false, offered = null, passing = false, sent = false;
    var queue = Promise.resolve();  // one save at a time: a new article makes one draft

    function showProblem(word) {
      problem.textContent = word ? holder.getAttribute(word) : '';
      problem.hidden = !word;
    }

    function keepHere(text) {
      writeLocal(user, target, text);
    }

    // From now on the editor edits draft `id`, which the server made of
    // this new article's text; a reload opens it.
    function becomeDraft(id) {
      var field = form.querySelector('input[name=DraftID]');
      if (!field) {
        field = document.createElement('input');
        field.type = 'hidden';
        field.name = 'DraftID';
        form.prepend(field);
      }
      field.value = id;
      target = 'draft:' + id;
      try {
        window.history.replaceState(window.history.state, '', '/admin/news/NewsAdd.asp?DraftID=' + id);
      } catch (e) { /* the address stays; the form edits the draft all the same */ }
    }

    // Posts the form's text, after any save still on its way (the first
    // one of a new article names the draft the next ones go into); answers
    // 'kept', 'same' (nothing to send), 'gone' (no session: kept in this
    // browser) or 'failed' (kept here too).
    function save(force) {
      var run = queue.then(function () { return saveNow(force); });
      queue = run.catch(function () { /* the next save goes on */ });
      return run;
    }

    function saveNow(force) {
      var text = formText(form);
      var sentFor = target;
      dirty = false;
      if (!force && text === lastSaved) return Promise.resolve('same');
      saving = true;
      lastAttempt = Date.now();
      var abort = new AbortController();
      var timer = window.setTimeout(function () { abort.abort(); }, kAnswerWait);
      return fetch(kPage, {
        method: 'POST',
        body: new URLSearchParams({ Target: sentFor, Fields: text }),
        credentials: 'same-origin',
        cache: 'no-store',
        signal: abort.signal,
      }).then(function (response) {
        if (response.ok) {
          lastSaved = text;
          lastContact = Date.now();
          dropLocal(user, sentFor);
          showProblem('');
          return response.json().then(function (answer) {
            var drafted = kWhole.test(String(answer.draft_id));
            if (drafted && sentFor === 'new' && target === 'new') {
              becomeDraft(String(answer.draft_id));
              // What was sent is saved, DraftID and all; typing since is not.
              if (!dirty) lastSaved = formText(form);
            }
            var at = dateOf(answer.saved_at);
            status.textContent = filled(holder.getAttribute(drafted ? 'data-drafted' : 'data-saved'),
              at ? shownTime(at, at) + ':' + two(at.getSeconds()) : '');
            return 'kept';
          }, function () { return 'kept'; });
        }
        keepHere(text);
        dirty = true;  // tried again at the next save: the session may be back
        // A large body without a session is refused before the page sees it (413).
        var gone = response.status === 401 || response.status === 413;
        showProblem(gone ? 'data-gone' : 'data-failed');
        return gone ? 'gone' : 'failed';
      }, function () {
        keepHere(text);
        dirty = true;
        showProblem('data-failed');
        return 'failed';
      }).finally(function () {
        window.clearTimeout(timer);
        saving = false;
      });
    }

    function tick() {
      // While a kept text is offered, saving would put the new typing over it.
      if (!dirty || saving || offered) return;
      var now = Date.now();
      var interval = seconds(holder.getAttribute('data-interval'), 30) * 1000;
      var timeout = seconds(holder.getAttribute('data-timeout'), 1200) * 1000;
      var deadline = lastContact + timeout - Math.min(60000, Math.max(1000, timeout / 10));
      if (now - lastAttempt >= interval || (now >= deadline && lastAttempt < deadline)) save(false);
    }

    form.addEventListener('input', function () { dirty = true; });
    form.addEventListener('change', function () { dirty = true; });
    window.setInterval(tick, kTick);

    // A form sent without a session is lost on the way to the log-in: the
    // text goes to the server first, and the form only when it was taken
    // there (or could not be, for another reason than the session).
    form.addEventListener('submit', function (event) {
      if (passing) { passing = false; return; }
      if (event.defaultPrevented) return;
      var submitter = event.submitter;
      var into = (submitter && submitter.getAttribute('formtarget')) || form.target;
      if (into === '_blank') return;  // the preview stores nothing
      event.preventDefault();
      save(true).then(function (outcome) {
        if (outcome === 'gone') return;
        passing = sent = true;
        if (submitter) form.requestSubmit(submitter);
        else form.requestSubmit();
      });
    });

    // Leaving with typing the server has not got: this browser keeps it (but
    // not over a text of its own that is still offered).
    window.addEventListener('pagehide', function () {
      if (sent || (offered && offered.local)) return;
      var text = formText(form);
      if (text !== lastSaved) keepHere(text);
    });

    // Back to this page from the browser's cache: the form was not sent from here.
    window.addEventListener('pageshow', function (event) { if (event.persisted) sent = false; });

    function closeOffer() {
      offer.hidden = true;
      offered = null;
    }
    document.getElementById('autosave-restore').addEventListener('click', function () {
      if (!offered) return;
      restore(form, offered.fields);
      closeOffer();
      dirty = true;
      lastAttempt = 0;  // into this session's row at once
    });
    function forget() {
      dropLocal(user, target);
      return fetch(kPage, {
        method: 'POST',
        body: new URLSearchParams({ Target: target, Drop: '1' }),
        credentials: 'same-origin',
      }).catch(function () { /* offered again next time, and dropped again */ });
    }
    document.getElementById('autosave-discard').addEventListener('click', function () {
      closeOffer();
      forget();
    });

    // The newer of the server's text and this browser's, when the form does
    // not hold it already.
    function offerKept(server) {
      var kept = [];
      var today = new Date();
      if (server) {
        var saved = dateOf(server.saved_at), now = dateOf(server.now);
        if (saved && now)
          kept.push({ fields: server.fields, at: Date.now() - (now - saved), shown: shownTime(saved, now) });
      }
      var local = readLocal(user, target);
      if (local) kept.push({ fields: local.fields, at: local.savedAt, shown: shownTime(new Date(local.savedAt), today), local: true });
      if (!kept.length) return;
      kept.sort(function (a, b) { return b.at - a.at; });
      var newest = kept[0];
      if (typed(form, newest.fields) === typed(form, formText(form))) {
        // The form holds the newest (stored since, or shown again as sent):
        // the kept texts say nothing more, and the home should not list them.
        forget();
        return;
      }
      offered = newest;
      document.getElementById('autosave-offer-text').textContent = filled(holder.getAttribute('data-offer'), newest.shown);
      offer.hidden = false;
    }

    fetch(kPage + '?Target=' + encodeURIComponent(target), { credentials: 'same-origin', cache: 'no-store' })
      .then(function (response) { return response.status === 200 ? response.json() : null; })
      .catch(function () { return null; })
      .then(offerKept);
  }

  // --- The home -------------------------------------------------------------

  function editorOf(target, fields) {
    var values = valuesOf(fields);
    if (target.indexOf('news:') === 0) return '/admin/news/NewsAdd.asp?NewsID=' + encodeURIComponent(target.substring(5));
    if (target.indexOf('draft:') === 0) return '/admin/news/NewsAdd.asp?DraftID=' + encodeURIComponent(target.substring(6));
    var chain = (values.CategoryID || [''])[0];
    if (!chain) return '/admin/news/NewsAdd.asp';
    return '/admin/news/NewsAdd.asp?' + new URLSearchParams({ CategoryName: (values.CategoryName || [''])[0], CategoryID: chain });
  }

  function whatOf(section, target) {
    if (target.indexOf('news:') === 0) return filled(section.getAttribute('data-of-article'), target.substring(5));
    if (target.indexOf('draft:') === 0) return filled(section.getAttribute('data-of-draft'), target.substring(6));
    return section.getAttribute('data-of-new');
  }

  // The texts only this browser keeps (their session ran out) join the list.
  function listLocalTexts(section) {
    var user = section.getAttribute('data-user') || '';
    var list = document.getElementById('unsaved-list');
    localTargets(user).forEach(function (target) {
      if (target !== 'new' && !/^(news|draft):[1-9][0-9]{0,17}$/.test(target)) return;
      if (list.querySelector('li[data-target="' + target + '"]')) return;
      var kept = readLocal(user, target);
      if (!kept) return;
      var title = (valuesOf(kept.fields).Title || [''])[0] || section.getAttribute('data-no-title');
      var item = document.createElement('li');
      item.setAttribute('data-target', target);
      var link = document.createElement('a');
      link.href = editorOf(target, kept.fields);
      link.className = 'unsaved-edit';
      link.textContent = whatOf(section, target) + ': ' + title;
      var when = document.createElement('span');
      when.className = 'hint';
      when.textContent = shownTime(new Date(kept.savedAt), new Date()) + ', ' + section.getAttribute('data-in-browser');
      item.append(link, ' ', when);
      list.append(item);
      section.hidden = false;
    });
  }

  document.addEventListener('DOMContentLoaded', function () {
    var holder = document.getElementById('autosave');
    var form = document.getElementById('editor-form');
    if (holder && form) setUpEditor(holder, form);
    var home = document.getElementById('unsaved');
    if (home) listLocalTexts(home);
  });
})();
