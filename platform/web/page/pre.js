// Runs in the game's module before main(): the data folder is loaded from IndexedDB, and the
// page asks its own site whether it is the game's ad server, both before the game starts.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // Files can be written only once the program's memory exists (preRun, not before); the
  // database itself the page has been opening since it started (page.js).
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('maze-data-folder');
  var read = function () {
    FS.syncfs(true, function (error) {
      if (error) console.warn('storage: the saved game could not be read from IndexedDB: ' + error);
      removeRunDependency('maze-data-folder');
    });
  };
  Promise.resolve(Module['mazeDataBase'])
    .then(function (db) { if (db && IDBFS.DB_VERSION === db.version) IDBFS.dbs['/data'] = db; })
    .then(read, read);
});

// Whether the site is the game's ad server: asked by the page as it loads (page.js), waited
// for from as soon as this script has run.
Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(function () {
  addRunDependency('maze-ad-server');
  var done = function () { removeRunDependency('maze-ad-server'); };
  Promise.resolve(Module['mazeAdServer'])
    .then(function (served) { Module['mazeServedByAdServer'] = !!served; })
    .then(done, done);
});
