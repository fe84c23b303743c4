// The bulk form of the list of every category: the administration page acts
// on the articles of one category per run, so the form names the category of
// the first article ticked, and articles of other categories wait their turn.
(function () {
  'use strict';

  function setUp(form) {
    var chain = form.querySelector('input[name="CategoryID"]');
    var name = form.querySelector('input[name="CategoryName"]');
    var boxes = Array.prototype.slice.call(form.querySelectorAll('input[name="DelID"]'));
    var hint = form.getAttribute('data-per-category');
    function update() {
      var first = boxes.filter(function (box) { return box.checked; })[0];
      chain.value = first ? first.getAttribute('data-chain') : '';
      name.value = first ? first.getAttribute('data-category') : '';
      boxes.forEach(function (box) {
        var other = !!first && box.getAttribute('data-chain') !== chain.value;
        box.disabled = other;
        if (other) box.title = hint; else box.removeAttribute('title');
      });
    }
    boxes.forEach(function (box) { box.addEventListener('change', update); });
    update();
  }

  document.addEventListener('DOMContentLoaded', function () {
    var form = document.getElementById('bulk-form');
    if (form && form.hasAttribute('data-per-category')) setUp(form);
  });
})();
