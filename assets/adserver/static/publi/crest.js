// Crest Picks pages. Three jobs:
//  - speak Spanish when the app says its user's language is Spanish ("idioma=es", else the
//    browser's language), English otherwise: elements carry their Spanish text in data-es;
//  - when the address asks for events ("enviar_eventos=true"), tell the ad server that the page
//    was shown and when its call to action was pressed, with the tracking parameters the app
//    put in the address. Pages opened from a local file have no server to tell. An event the
//    server did not confirm is sent again a few times: it carries the page's impression id, so
//    the server keeps it once however often it arrives;
//  - in the game's browser build, where the page is an iframe over the game, give it the
//    page-to-app channel (App.call) the apps' web views give it: messages go to the game with
//    postMessage, and the game checks they come from this server. A game of another origin
//    cannot run script in the page; it may only ask for the user agent.
(function () {
  'use strict';

  var framed = window.parent !== window;
  if (framed && !window.App) {
    window.App = {call: function (text) { window.parent.postMessage({mazeApp: String(text)}, '*'); }};
  }
  if (framed) {
    window.addEventListener('message', function (event) {
      if (event.source !== window.parent || !event.data) return;
      if (event.data.mazeEvaluate === "App.call('ua=' + navigator.userAgent);")
        window.App.call('ua=' + navigator.userAgent);
    });
  }

  var query = new URLSearchParams(window.location.search);
  var trackingKeys = ['app_origen', 'version_app', 'app_destino', 'id_ubicacion', 'id_recurso',
                      'id_campanya', 'idioma', 'pais', 'plataforma', 'id_dispositivo',
                      'id_impresion'];
  var retryDelaysMs = [1000, 4000, 15000];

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
    deliver('/publi/eventos?' + params.toString(), 0);
  }

  // Only a 2xx answer confirms an event; a refusal (4xx) would be refused again. Without an
  // impression id a retry could count twice, so such events go once.
  function deliver(address, attempt) {
    var again = function () {
      if (!query.get('id_impresion') || attempt >= retryDelaysMs.length) return;
      setTimeout(function () { deliver(address, attempt + 1); }, retryDelaysMs[attempt]);
    };
    fetch(address, {credentials: 'omit', keepalive: true})
      .then(function (answer) { if (answer.status >= 500) again(); })
      .catch(again);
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
