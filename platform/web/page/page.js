// The page around the game: checks that the browser can draw it (WebGL2), shows the loading bar
// while maze3d.wasm and its data arrive, sends the game's log to the console by level, and
// registers the service worker that lets the game start offline once it has been loaded.
(function () {
  'use strict';

  var loading = document.getElementById('loading');
  var bar = document.querySelector('#bar div');
  var message = document.getElementById('message');
  var spanish = (navigator.language || '').toLowerCase().indexOf('es') === 0;

  function say(english, castellano) {
    message.textContent = spanish ? castellano : english;
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (error) {
      return false;
    }
  }

  if (!hasWebGL2()) {
    bar.parentNode.style.display = 'none';
    say('This browser cannot draw the game: it needs WebGL 2, which every current browser on ' +
        'phones and computers has. Update the browser, or turn hardware acceleration on in its ' +
        'settings, and open this page again.',
        'Este navegador no puede dibujar el juego: necesita WebGL 2, que tienen todos los ' +
        'navegadores actuales de móviles y ordenadores. Actualiza el navegador, o activa la ' +
        'aceleración por hardware en sus ajustes, y vuelve a abrir esta página.');
    return;
  }

  var total = 0;
  window.Module = {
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
        say('The game could not start its drawing in this browser.',
            'El juego no ha podido empezar a dibujar en este navegador.');
      }
    },
    onAbort: function () {
      say('The game stopped because of an error. Reload the page to play again.',
          'El juego se ha parado por un error. Recarga la página para volver a jugar.');
    }
  };

  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === 'localhost' ||
                                       location.hostname === '127.0.0.1')) {
    navigator.serviceWorker.register('service-worker.js').catch(function (error) {
      console.warn('the game cannot be kept for offline play: ' + error);
    });
  }

  var script = document.createElement('script');
  script.src = 'maze3d.js';
  script.onerror = function () {
    say('The game could not be loaded. Check the connection and reload the page.',
        'No se ha podido cargar el juego. Comprueba la conexión y recarga la página.');
  };
  document.body.appendChild(script);
})();
