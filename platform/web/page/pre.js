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

  // maze-adserver answers this beside the files of the game it serves; any other site does not.
  addRunDependency('maze-ad-server');
  var done = function () { removeRunDependency('maze-ad-server'); };
  fetch('ad-server.json', {credentials: 'omit', cache: 'no-store'})
    .then(function (answer) { return answer.ok ? answer.json() : null; })
    .then(function (about) { Module['mazeServedByAdServer'] = !!(about && about.adServer === true); })
    .catch(function () {})
    .then(done, done);
});
