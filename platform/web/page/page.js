// The page around the game: checks that the browser can draw it (WebGL2), shows the loading bar
// while maze3d.wasm and its data arrive, sends the game's log to the console by level, and
// registers the service worker that lets the game start offline once it has been shown.
(function () {
  'use strict';

  var loading = document.getElementById('loading');
  var bar = document.querySelector('#bar div');
  var message = document.getElementById('message');
  var spanish = (navigator.language || '').toLowerCase().indexOf('es') === 0;

  function say(english, castellano) {
    message.textContent = spanish ? castellano : english;
  }

  // Whether the browser knows WebGL2 at all; whether it can make a context here the game finds
  // out when it makes its own (a throwaway one would cost the first frame a context's start).
  function noWebGL2() {
    bar.parentNode.style.display = 'none';
    say('This browser cannot draw the game: it needs WebGL 2, which every current browser on ' +
        'phones and computers has. Update the browser, or turn hardware acceleration on in its ' +
        'settings, and open this page again.',
        'Este navegador no puede dibujar el juego: necesita WebGL 2, que tienen todos los ' +
        'navegadores actuales de móviles y ordenadores. Actualiza el navegador, o activa la ' +
        'aceleración por hardware en sus ajustes, y vuelve a abrir esta página.');
  }
  if (typeof WebGL2RenderingContext === 'undefined') {
    noWebGL2();
    return;
  }

  // The data folder's database (IndexedDB, through emscripten's IDBFS), opened now, while the
  // game's code is still on its way: opening it is a tenth of a second on a first visit. The
  // name, version and store are IDBFS's own (pre.js hands the open database to it); when this
  // fails, IDBFS opens it itself.
  var dataBase = new Promise(function (resolve) {
    try {
      var request = indexedDB.open('/data', 21);
      request.onupgradeneeded = function (event) {
        var db = event.target.result, transaction = event.target.transaction;
        var store = db.objectStoreNames.contains('FILE_DATA') ? transaction.objectStore('FILE_DATA')
                                                               : db.createObjectStore('FILE_DATA');
        if (!store.indexNames.contains('timestamp'))
          store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function (event) { event.preventDefault(); resolve(null); };
    } catch (error) {
      resolve(null);
    }
  });

  var total = 0;
  window.Module = {
    mazeDataBase: dataBase,
    // maze-adserver answers this beside the files of the game it serves; any other site does
    // not. Asked now, while the game loads (pre.js waits for the answer).
    mazeAdServer: fetch('ad-server.json', {credentials: 'omit', cache: 'no-store'})
      .then(function (answer) { return answer.ok ? answer.json() : null; })
      .then(function (about) { return !!(about && about.adServer === true); })
      .catch(function () { return false; }),
    canvas: document.getElementById('game'),
    // The game's log lines start with their level.
    print: function (text) { console.log(text); },
    printErr: function (text) {
      if (text.indexOf('ERROR') === 0) console.error(text);
      else if (text.indexOf('WARN') === 0) console.warn(text);
      else console.log(text);
    },
    monitorRunDependencies: function (left) {
      total = Math.max(total, left);
      bar.style.width = (total ? 100 * (total - left) / total : 100) + '%';
      // Everything has arrived: with a status to show, emscripten would start the game one
      // timer later, to let the page paint a "Running..." it never shows.
      if (left === 0) delete window.Module.setStatus;
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])) + '%';
    },
    // From the game once it has started (1) or could not (0).
    mazeStarted: function (ok) {
      if (ok) {
        loading.style.opacity = '0';
        setTimeout(function () { loading.style.display = 'none'; }, 300);
        document.getElementById('game').focus();
      } else {
        noWebGL2();
      }
    },
    // From the game once it has drawn its first frame. The service worker is registered only
    // then: installing it fetches every file of the game a second time, which would otherwise
    // compete with the game's own start.
    mazeShown: function () {
      if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === 'localhost' ||
                                           location.hostname === '127.0.0.1')) {
        navigator.serviceWorker.register('service-worker.js').catch(function (error) {
          console.warn('the game cannot be kept for offline play: ' + error);
        });
      }
    },
    onAbort: function () {
      say('The game stopped because of an error. Reload the page to play again.',
          'El juego se ha parado por un error. Recarga la página para volver a jugar.');
    }
  };


  var script = document.createElement('script');
  script.src = 'maze3d.js';
  script.onerror = function () {
    say('The game could not be loaded. Check the connection and reload the page.',
        'No se ha podido cargar el juego. Comprueba la conexión y recarga la página.');
  };
  document.body.appendChild(script);
})();
