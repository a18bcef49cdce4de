// The packaged page's own script: Spanish for Spanish players, and a word to the app that the
// page is up (pages speak to the app with App.call where the app gives them the channel).
(function () {
  'use strict';
  var query = new URLSearchParams(window.location.search);
  var language = (query.get('idioma') || navigator.language || '').toLowerCase();
  if (language.slice(0, 2) === 'es') {
    document.querySelectorAll('[data-es]').forEach(function (el) {
      el.textContent = el.getAttribute('data-es');
    });
  }
  if (window.App && typeof window.App.call === 'function') window.App.call('pagina_local');
})();
