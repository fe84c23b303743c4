// The article body as rich text: Quill (quill.js, embedded) over the
// <textarea name="Content">, which stays the field that is sent and the
// editor without JavaScript. The textarea is written from the rich view on
// every change the person makes, and read again when something else fills it
// (a kept text restored). A body the rich view cannot show unchanged opens as
// HTML source, with a note: the editor never rewrites what it cannot hold.
// The engine's page marker [qx:page] is a separator block in the rich view.
// Paste is cleaned to the server's allow-list, which the page carries
// (#rich data-allow, made from news/html_allow).
(function () {
  'use strict';

  var kPage = '[qx:page]';
  var kMediaJson = '/admin/news/Media.asp?format=json';
  var kMediaPost = '/admin/news/Media.asp';
  var kFormats = ['header', 'bold', 'italic', 'list', 'blockquote', 'link', 'image', 'pagebreak'];
  var kImageAttributes = ['alt', 'width', 'height', 'srcset', 'sizes', 'loading', 'title'];

  function filled(text, value) {
    return text.replace('%1', function () { return String(value); });
  }

  // --- Paste cleaning, by the server's list ------------------------------------

  // As news::allowed_url: http, https or no scheme, once the browser has
  // dropped tabs and line breaks and trimmed the ends.
  function allowedUrl(value, element, name) {
    var address = value.replace(/[\t\n\r]/g, '').replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '');
    if (element === 'img' && name === 'src' && /^data:image\/(png|jpeg|gif|webp);/i.test(address)) return true;
    var scheme = /^([a-z][a-z0-9+.-]*):/i.exec(address);
    return !scheme || /^https?$/i.test(scheme[1]);
  }

  // What a word processor writes into style (mso-...) goes; a style that could
  // run anything goes whole, as the server would drop it.
  function cleanStyle(value) {
    var kept = value.split(';').filter(function (part) {
      return part.trim() && !/^\s*mso-/i.test(part);
    }).join(';');
    if (/expression|javascript:|vbscript:|behavior|binding|@import|url\(|\\|\/\*|&#|</i.test(kept)) return '';
    return kept;
  }

  function cleanNode(parent, allow) {
    Array.prototype.slice.call(parent.childNodes).forEach(function (node) {
      if (node.nodeType === Node.COMMENT_NODE) { node.remove(); return; }
      if (node.nodeType !== Node.ELEMENT_NODE) return;
      var name = node.localName;
      if (allow.drop.has(name)) { node.remove(); return; }
      cleanNode(node, allow);
      if (!allow.keep.has(name)) { node.replaceWith.apply(node, Array.prototype.slice.call(node.childNodes)); return; }
      Array.prototype.slice.call(node.attributes).forEach(function (attribute) {
        var key = attribute.name;
        var ok = allow.attributes.has(key) &&
          // Another program's classes and frames mean nothing here; frame
          // hosts are the server's to check.
          key !== 'class' && !(name === 'iframe' && key === 'src') &&
          (!allow.addresses.has(key) || allowedUrl(attribute.value, name, key));
        if (ok && key === 'style') {
          var style = cleanStyle(attribute.value);
          if (style) { node.setAttribute('style', style); return; }
          ok = false;
        }
        if (!ok) node.removeAttribute(key);
      });
    });
  }

  function cleanHtml(html, allow) {
    var doc = new DOMParser().parseFromString(html, 'text/html');
    cleanNode(doc.body, allow);
    return doc.body.innerHTML;
  }

  function allowOf(holder) {
    var lists = JSON.parse(holder.getAttribute('data-allow'));
    return {
      keep: new Set(lists.keep),
      drop: new Set(lists.drop),
      attributes: new Set(lists.attributes),
      addresses: new Set(lists.addresses),
    };
  }

  // --- Comparing bodies --------------------------------------------------------

  var kSame = { b: 'strong', i: 'em' };
  var kBlockTag = /\s*(<\/?(?:p|h[1-6]|ul|ol|li|blockquote|hr|div|table|tbody|thead|tr|td|th|pre|figure|section|br)\b[^>]*>)\s*/g;

  function canonicalOf(node) {
    var out = '';
    node.childNodes.forEach(function (child) {
      if (child.nodeType === Node.TEXT_NODE) {
        out += child.data.replace(/[\s\u00a0]+/g, ' ').replace(/&/g, '&amp;').replace(/</g, '&lt;');
      } else if (child.nodeType === Node.ELEMENT_NODE) {
        var name = kSame[child.localName] || child.localName;
        var attributes = Array.prototype.map.call(child.attributes, function (a) {
          return ' ' + a.name + '="' + a.value + '"';
        }).sort().join('');
        out += '<' + name + attributes + '>' + canonicalOf(child) + '</' + name + '>';
      } else if (child.nodeType === Node.COMMENT_NODE) {
        out += '<!--' + child.data + '-->';
      }
    });
    return out;
  }

  // The body as markup means it: the same elements, attributes and words,
  // whatever the blanks between blocks, <b> or <strong>, an empty line's <br>.
  function canonical(html) {
    var box = document.createElement('template');
    box.innerHTML = html;
    return canonicalOf(box.content).replace(kBlockTag, '$1').replace(/<br><\/br>(<\/(?:p|h[1-6]|li)>)/g, '$1').trim();
  }

  // The element names the rich view would change or lose, for the note.
  function lostNames(before, after) {
    function names(html) {
      var found = {};
      html.replace(/<([a-z][a-z0-9]*)/g, function (m, name) { found[name] = true; });
      return found;
    }
    var kept = names(after), lost = Object.keys(names(before)).filter(function (name) { return !kept[name]; });
    return lost.length ? lost.map(function (name) { return '<' + name + '>'; }).join(', ') : 'attributes, layout';
  }

  // --- Quill's parts for this body ---------------------------------------------

  function register(Quill, pageLabel, allow) {
    var BlockEmbed = Quill.import('blots/block/embed');
    class PageBreak extends BlockEmbed {
      static create() {
        var node = super.create();
        node.setAttribute('data-label', pageLabel);
        node.setAttribute('aria-label', pageLabel);
        return node;
      }
      html() { return kPage; }
    }
    PageBreak.blotName = 'pagebreak';
    PageBreak.tagName = 'HR';
    PageBreak.className = 'qx-page';
    Quill.register(PageBreak, true);

    // A link stays as it was written: no target or rel of the editor's own.
    var Link = Quill.import('formats/link');
    class PlainLink extends Link {
      static create(value) {
        var node = super.create(value);
        node.removeAttribute('target');
        node.removeAttribute('rel');
        return node;
      }
    }
    Quill.register('formats/link', PlainLink, true);

    // A picture of the media library keeps srcset and sizes, and an empty alt.
    var Image = Quill.import('formats/image');
    class LibraryImage extends Image {
      static formats(node) {
        var formats = {};
        kImageAttributes.forEach(function (name) {
          if (node.hasAttribute(name)) formats[name] = node.getAttribute(name);
        });
        return formats;
      }
      format(name, value) {
        if (kImageAttributes.indexOf(name) < 0) { super.format(name, value); return; }
        if (value === null || value === undefined || value === false) this.domNode.removeAttribute(name);
        else this.domNode.setAttribute(name, value);
      }
    }
    Quill.register('formats/image', LibraryImage, true);

    var Clipboard = Quill.import('modules/clipboard');
    class CleanClipboard extends Clipboard {
      onPaste(range, data) {
        var html = data.html ? cleanHtml(data.html, allow) : data.html;
        return super.onPaste(range, { text: data.text, html: html });
      }
    }
    Quill.register('modules/clipboard', CleanClipboard, true);
  }

  // Quill writes every space of the text as &nbsp;: one space is a space.
  function plainSpaces(html) {
    return html.replace(/(?:&nbsp;)+/g, function (run) {
      return ' ' + run.slice(6);
    });
  }

  // Bold or italic chosen with nothing selected is an empty element at the
  // cursor until typed into: not part of the body.
  function withoutCursor(html) {
    var out = html.replace(/\uFEFF/g, '');
    for (var before = ''; before !== out;) {
      before = out;
      out = out.replace(/<(strong|em|u|s)><\/\1>/g, '');
    }
    return out;
  }

  // --- The editor ------------------------------------------------------------------

  function setUp(holder, Quill) {
    var area = document.getElementById('Content');
    var form = document.getElementById('editor-form');
    var sourceField = document.getElementById('source-field');
    var sourceToolbar = document.getElementById('source-toolbar');
    var toolbar = document.getElementById('rich-toolbar');
    var formats = toolbar.querySelector('.rich-formats');
    var sourceButton = document.getElementById('rich-source');
    var note = document.getElementById('rich-note');
    var label = document.getElementById('rich-label');
    var richArea = document.getElementById('rich-area');
    var pageLabel = toolbar.querySelector('.ql-pagebreak').getAttribute('aria-label');
    var allow = allowOf(holder);
    register(Quill, pageLabel, allow);
    var Delta = Quill.import('delta');

    var mode = 'source';
    var touched = false;  // the person changed the body in the rich view
    var writing = false;  // the input event on the textarea is this script's own

    var quill = new Quill(richArea, {
      theme: 'snow',
      formats: kFormats,
      modules: {
        toolbar: {
          container: toolbar,
          handlers: {
            paragraph: function () { toParagraph(); },
            link: function (value) { link(value); },
            media: function () { openMedia(); },
            pagebreak: function () { insertPageBreak(); },
          },
        },
        keyboard: {
          bindings: {
            pagebreak: { key: 'Enter', shortKey: true, handler: function () { insertPageBreak(); return false; } },
            paragraph: { key: '0', shortKey: true, altKey: true, handler: function () { toParagraph(); return false; } },
            heading2: { key: '2', shortKey: true, altKey: true, handler: function () { heading(2); return false; } },
            heading3: { key: '3', shortKey: true, altKey: true, handler: function () { heading(3); return false; } },
          },
        },
      },
    });
    quill.root.setAttribute('role', 'textbox');
    quill.root.setAttribute('aria-multiline', 'true');
    quill.root.setAttribute('aria-labelledby', 'rich-label');
    var tooltipInput = quill.container.querySelector('.ql-tooltip input');
    if (tooltipInput) tooltipInput.setAttribute('aria-label', holder.getAttribute('data-link-prompt'));
    toolbar.querySelector('.ql-media').innerHTML = Quill.import('ui/icons').image;

    function bodyHtml() {
      if (quill.getLength() <= 1) return '';
      return withoutCursor(plainSpaces(quill.getSemanticHTML()));
    }

    function load(html) {
      var shown = html.split(kPage).join('<hr class="qx-page">');
      quill.setContents(quill.clipboard.convert({ html: shown, text: '' }), 'silent');
      quill.history.clear();
      touched = false;
    }

    // Loads `html` and says what the rich view would change of it ('' for nothing).
    function loadAndCompare(html) {
      load(html);
      if (!html.trim()) return '';
      var back = bodyHtml();
      var before = canonical(html), after = canonical(back);
      return before === after ? '' : lostNames(before, after);
    }

    function write() {
      if (mode !== 'rich' || !touched) return;
      var html = bodyHtml();
      if (area.value === html) return;
      area.value = html;
      writing = true;
      area.dispatchEvent(new Event('input', { bubbles: true }));
      writing = false;
    }

    function show(next) {
      mode = next;
      var rich = next === 'rich';
      sourceField.hidden = rich;
      if (sourceToolbar) sourceToolbar.hidden = rich;
      formats.hidden = !rich;
      quill.container.hidden = !rich;
      label.hidden = !rich;
      sourceButton.setAttribute('aria-pressed', rich ? 'false' : 'true');
    }

    function toSource(lost) {
      write();
      show('source');
      note.hidden = !lost;
      note.textContent = lost ? filled(holder.getAttribute('data-kept'), lost) : '';
    }

    function toRich(ask) {
      var lost = loadAndCompare(area.value);
      if (lost) {
        if (!ask || !window.confirm(filled(holder.getAttribute('data-convert'), lost))) {
          toSource(lost);
          return false;
        }
        touched = true;
      }
      note.hidden = true;
      show('rich');
      write();
      return true;
    }

    function toggle() {
      if (mode === 'rich') {
        toSource('');
        area.focus();
      } else if (toRich(true)) {
        quill.focus();
      }
    }

    function heading(level) { quill.format('header', level, 'user'); }

    function toParagraph() {
      ['header', 'blockquote', 'list'].forEach(function (name) { quill.format(name, false, 'user'); });
    }

    // The marker goes between blocks: a line the cursor is inside of is
    // split first, and the typing goes on in the line after the marker.
    function insertPageBreak() {
      var range = quill.getSelection(true);
      var at = range.index;
      if (quill.getLine(at)[1] > 0) {
        quill.insertText(at, '\n', 'user');
        at += 1;
      }
      quill.updateContents(new Delta().retain(at).insert({ pagebreak: true }), 'user');
      quill.setSelection(at + 1, 0, 'user');
    }

    function link(on) {
      var range = quill.getSelection(true);
      if (!on) { quill.format('link', false, 'user'); return; }
      var address = window.prompt(holder.getAttribute('data-link-prompt'), 'https://');
      if (!address) return;
      if (range.length) {
        quill.formatText(range.index, range.length, 'link', address, 'user');
      } else {
        quill.insertText(range.index, address, 'link', address, 'user');
        quill.setSelection(range.index + address.length, 0, 'user');
      }
    }

    // The place is taken before the picker opens: while it is open the
    // editor has no selection to ask for.
    function openMedia() {
      var range = quill.getSelection(true);
      var at = range ? range.index : quill.getLength() - 1;
      media.open(function (item) { insertImage(item, at); });
    }

    function insertImage(item, at) {
      var attributes = {};
      kImageAttributes.forEach(function (name) {
        if (item[name] !== undefined && item[name] !== null && item[name] !== '') attributes[name] = String(item[name]);
      });
      attributes.alt = item.alt || '';
      quill.updateContents(new Delta().retain(at).insert({ image: item.src }, attributes), 'user');
      quill.setSelection(at + 1, 0, 'user');
    }

    var media = mediaPicker(form);

    quill.on('text-change', function (delta, old, source) {
      if (source !== 'user' && source !== 'api') return;
      touched = true;
      write();
    });
    // Something else filled the textarea (a kept text restored): the rich
    // view shows it, unless it cannot without changing it.
    area.addEventListener('input', function () {
      if (writing || mode !== 'rich') return;
      var lost = loadAndCompare(area.value);
      if (lost) toSource(lost);
    });
    // The upload button and the like of console.js insert here while the rich view shows.
    area.addEventListener('orvo-insert', function (event) {
      if (mode !== 'rich') return;
      event.preventDefault();
      if (event.detail === kPage) { insertPageBreak(); return; }
      var range = quill.getSelection(true);
      quill.clipboard.dangerouslyPasteHTML(range.index, event.detail, 'user');
    });
    form.addEventListener('submit', write, true);
    form.addEventListener('formdata', function (event) {
      if (mode === 'rich' && touched) event.formData.set('Content', bodyHtml());
    });
    // Not one of Quill's controls: Quill would set its aria-pressed by the formats.
    sourceButton.addEventListener('click', toggle);
    holder.addEventListener('keydown', shortcut);
    area.addEventListener('keydown', shortcut);
    function shortcut(event) {
      var short = event.ctrlKey || event.metaKey;
      if (short && event.shiftKey && (event.key === 'H' || event.key === 'h')) {
        event.preventDefault();
        toggle();
      } else if (short && event.key === 'Enter' && event.target === area) {
        event.preventDefault();
        area.setRangeText(kPage, area.selectionStart, area.selectionEnd, 'end');
        area.dispatchEvent(new Event('input', { bubbles: true }));
      }
    }

    holder.hidden = false;
    if (holder.getAttribute('data-start') === 'source') {
      load(area.value);
      toSource('');
    } else {
      toRich(false);
    }
    holder.setAttribute('data-ready', mode);
    // For the tests and the curious: what the cleaner keeps of some HTML.
    holder.cleanHtml = function (html) { return cleanHtml(html, allow); };
  }

  // --- The media library's picker --------------------------------------------------

  function mediaPicker(form) {
    var dialog = document.getElementById('media-picker');
    var status = document.getElementById('media-status');
    var list = document.getElementById('media-items');
    var altForm = document.getElementById('media-alt-form');
    var altInput = document.getElementById('media-alt');
    var chosen = null;
    var insert = null;

    document.getElementById('media-close').addEventListener('click', function () { dialog.close(); });

    function say(text) { status.textContent = text; }

    function render(items) {
      list.textContent = '';
      if (!items.length) { say(dialog.getAttribute('data-empty')); return; }
      say('');
      items.forEach(function (item) {
        var entry = document.createElement('li');
        var button = document.createElement('button');
        button.type = 'button';
        button.className = 'media-item';
        button.setAttribute('data-id', item.id);
        var picture = document.createElement('img');
        picture.src = item.src;
        picture.alt = '';
        picture.width = 96;
        var caption = document.createElement('span');
        caption.textContent = item.alt || item.src.split('/').pop();
        button.append(picture, caption);
        button.addEventListener('click', function () { choose(item); });
        entry.append(button);
        list.append(entry);
      });
    }

    function choose(item) {
      if (item.alt) {
        dialog.close();
        insert(item);
        return;
      }
      chosen = item;
      altForm.hidden = false;
      altInput.value = '';
      altInput.focus();
    }

    altForm.addEventListener('submit', function (event) {
      event.preventDefault();
      var alt = altInput.value.trim();
      if (!chosen || !alt) { altInput.focus(); return; }
      var token = form.querySelector('input[name=FormToken]');
      var body = new URLSearchParams({ Action: 'alt', MediaID: String(chosen.id), Alt: alt, FormToken: token ? token.value : '' });
      fetch(kMediaPost, { method: 'POST', body: body, credentials: 'same-origin' })
        .then(function (response) { return response.json().catch(function () { return { error: String(response.status) }; }); })
        .then(function (answer) {
          if (!answer.ok) throw new Error(answer.error || 'refused');
          var item = Object.assign({}, chosen, { alt: alt });
          altForm.hidden = true;
          dialog.close();
          insert(item);
        })
        .catch(function (error) { say(filled(dialog.getAttribute('data-failed'), error.message)); });
    });

    return {
      open: function (into) {
        insert = into;
        chosen = null;
        altForm.hidden = true;
        list.textContent = '';
        say(dialog.getAttribute('data-loading'));
        dialog.showModal();
        fetch(kMediaJson, { credentials: 'same-origin', cache: 'no-store', headers: { Accept: 'application/json' } })
          .then(function (response) {
            if (response.status === 404) {
              say(filled(dialog.getAttribute('data-missing'), 'HTTP 404'));
              dialog.setAttribute('data-state', 'missing');
              return null;
            }
            if (!response.ok) throw new Error('HTTP ' + response.status);
            return response.json();
          })
          .then(function (answer) {
            if (!answer) return;
            dialog.setAttribute('data-state', 'listed');
            render(answer.items || []);
          })
          .catch(function (error) {
            dialog.setAttribute('data-state', 'failed');
            say(filled(dialog.getAttribute('data-failed'), error.message));
          });
      },
    };
  }

  document.addEventListener('DOMContentLoaded', function () {
    var holder = document.getElementById('rich');
    // Without the editor's script the textarea is the editor, as before.
    if (holder && window.Quill && document.getElementById('Content')) setUp(holder, window.Quill);
  });
})();
