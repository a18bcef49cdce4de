// Runs in the game's module before main(): the data folder is loaded from IndexedDB, and the
// page asks its own site whether it is the game's ad server, both before the game starts.
// Both start as soon as this script has run (preInit), while the program is still being
// compiled and its data is still arriving, rather than after both (preRun).
Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('maze-data-folder');
  var read = function () {
    FS.syncfs(true, function (error) {
      if (error) console.warn('storage: the saved game could not be read from IndexedDB: ' + error);
      removeRunDependency('maze-data-folder');
    });
  };
  // The page may have opened the database already (page.js).
  Promise.resolve(Module['mazeDataBase'])
    .then(function (db) { if (db && IDBFS.DB_VERSION === db.version) IDBFS.dbs['/data'] = db; })
    .then(read, read);

  // Whether the site is the game's ad server: asked by the page as it loads (page.js).
  addRunDependency('maze-ad-server');
  var done = function () { removeRunDependency('maze-ad-server'); };
  Promise.resolve(Module['mazeAdServer'])
    .then(function (served) { Module['mazeServedByAdServer'] = !!served; })
    .then(done, done);
});
