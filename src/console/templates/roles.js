// The role select of the users page: a role ticks its keys and sets its
// class, so the form shows what will be stored; changing a key or the class
// by hand makes the role "custom", which stores them as ticked.
(function () {
  'use strict';

  function setUp(form, role) {
    var purview = form.querySelector('#Purview');
    var keys = Array.prototype.slice.call(form.querySelectorAll('input[name="Key"]'));
    role.addEventListener('change', function () {
      var chosen = role.options[role.selectedIndex];
      if (!chosen.hasAttribute('data-keys')) return;
      var wanted = chosen.getAttribute('data-keys').split(' ');
      keys.forEach(function (box) { box.checked = wanted.indexOf(box.value) >= 0; });
      purview.value = chosen.getAttribute('data-purview');
    });
    function custom() { role.value = 'custom'; }
    keys.forEach(function (box) { box.addEventListener('change', custom); });
    purview.addEventListener('change', custom);
  }

  document.addEventListener('DOMContentLoaded', function () {
    var form = document.getElementById('user-form');
    var role = document.getElementById('Role');
    if (form && role) setUp(form, role);
  });
})();
