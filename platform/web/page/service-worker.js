// Keeps the game's own files so it starts without a network once it has been loaded: each is
// fetched from the network when there is one (so a new build arrives at once) and kept, and
// taken from what was kept when there is none. Nothing else is touched: the ad server's pages
// and requests go to the network as they would without a service worker.
'use strict';

var CACHE = 'maze3d-v1';
var FILES = ['./', 'index.html', 'page.js', 'maze3d.js', 'maze3d.wasm', 'maze3d.data',
             'manifest.webmanifest', 'icon.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
                    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== CACHE; })
                            .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

function gameFile(url) {
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return false;
  var name = url.pathname.slice(scope.pathname.length);
  return name === '' || FILES.indexOf(name) >= 0;
}

self.addEventListener('fetch', function (event) {
  var url = new URL(event.request.url);
  if (event.request.method !== 'GET' || !gameFile(url)) return;
  var key = url.origin + url.pathname;  // the page's address carries its options in the query
  event.respondWith(fetch(event.request).then(function (answer) {
    if (answer.ok) {
      var copy = answer.clone();
      caches.open(CACHE).then(function (cache) { return cache.put(key, copy); });
    }
    return answer;
  }).catch(function () {
    return caches.match(key).then(function (kept) { return kept || Response.error(); });
  }));
});
