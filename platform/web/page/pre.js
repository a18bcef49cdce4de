// Runs in the game's module before main(): the data folder is loaded from IndexedDB, and the
// page asks its own site whether it is the game's ad server, both before the game starts.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('maze-data-folder');
  FS.syncfs(true, function (error) {
    if (error) console.warn('storage: the saved game could not be read from IndexedDB: ' + error);
    removeRunDependency('maze-data-folder');
  });

  // Whether the site is the game's ad server: asked by the page as it loads (page.js).
  addRunDependency('maze-ad-server');
  var done = function () { removeRunDependency('maze-ad-server'); };
  Promise.resolve(Module['mazeAdServer'])
    .then(function (served) { Module['mazeServedByAdServer'] = !!served; })
    .then(done, done);
});
