// Crest Picks pages. Two jobs:
//  - speak Spanish when the app says its user's language is Spanish ("idioma=es", else the
//    browser's language), English otherwise: elements carry their Spanish text in data-es;
//  - when the address asks for events ("enviar_eventos=true"), tell the ad server that the page
//    was shown and when its call to action was pressed, with the tracking parameters the app
//    put in the address. Pages opened from a local file have no server to tell.
(function () {
  'use strict';

  var query = new URLSearchParams(window.location.search);
  var trackingKeys = ['app_origen', 'version_app', 'app_destino', 'id_ubicacion', 'id_recurso',
                      'id_campanya', 'idioma', 'pais', 'plataforma', 'id_dispositivo'];

  var language = (query.get('idioma') || navigator.language || '').toLowerCase();
  if (language.slice(0, 2) === 'es') {
    document.documentElement.lang = 'es';
    document.querySelectorAll('[data-es]').forEach(function (el) {
      el.textContent = el.getAttribute('data-es');
    });
  }

  function send(evento) {
    if (query.get('enviar_eventos') !== 'true') return;
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return;
    var params = new URLSearchParams();
    params.set('evento', evento);
    trackingKeys.forEach(function (key) {
      if (query.has(key)) params.set(key, query.get(key));
    });
    // The app sends the flag alone when it could not build the tracking parameters: the page
    // still knows which campaign and resource it is.
    if (!params.get('id_campanya')) params.set('id_campanya', document.body.dataset.campanya || 'desconocida');
    if (!params.get('id_recurso')) params.set('id_recurso', document.body.dataset.recurso || 'desconocido');
    fetch('/publi/eventos?' + params.toString(), {credentials: 'omit', keepalive: true})
      .catch(function () { /* an unreachable server costs the count, nothing else */ });
  }

  window.addEventListener('load', function () { send('impresion'); });

  // A tap reports the click and then goes where the link goes: the promoted app's store page,
  // in a window of its own (the app hands it to the system, the ad stays).
  document.querySelectorAll('[data-crest-click]').forEach(function (el) {
    el.addEventListener('click', function (event) {
      if (!el.classList.contains('pressed')) send('click');
      el.classList.add('pressed');
      if (el.getAttribute('href') === '#') event.preventDefault();
    });
  });
})();
