// Runs inside the game's module in the browser, before the game starts: the save folder on
// IndexedDB, sound that browsers only allow after a touch, and the page's view of the game.

// Saves: /save is an IndexedDB-backed folder. It is read in before main runs, and written back
// shortly after the game changes anything in it (a committed SQLite transaction ends with its
// journal deleted, so one sync a moment after the last change holds the whole commit), and at
// once when the page is hidden or closed. Syncs never overlap; changes made during one are
// written by the next.
(function () {
  var SAVE_DIR = '/save';
  var QUIET_MS = 200;   // sync once writes have paused this long...
  var LATEST_MS = 1000; // ...or this long after the first unsynced change at the latest
  var state = { ready: false, dirtySince: 0, timer: 0, syncing: false, again: false, syncs: 0, lastError: '' };

  function inSaveDir(path) {
    return typeof path === 'string' && (path === SAVE_DIR || path.indexOf(SAVE_DIR + '/') === 0);
  }

  function flush() {
    if (state.timer) clearTimeout(state.timer);
    state.timer = 0;
    if (!state.dirtySince) return;
    if (state.syncing) {
      state.again = true;
      return;
    }
    state.dirtySince = 0;
    state.syncing = true;
    FS.syncfs(false, function (error) {
      state.syncing = false;
      state.syncs++;
      if (error) {
        state.lastError = String(error);
        err('Saves could not be written to the browser storage: ' + error);
      }
      if (state.again) {
        state.again = false;
        state.dirtySince = state.dirtySince || Date.now();
        flush();
      }
    });
  }

  function changed() {
    if (!state.ready) return;
    var now = Date.now();
    if (!state.dirtySince) state.dirtySince = now;
    if (state.timer) clearTimeout(state.timer);
    var wait = Math.max(0, Math.min(QUIET_MS, state.dirtySince + LATEST_MS - now));
    state.timer = setTimeout(flush, wait);
  }

  // Every way the C library changes a file ends in one of these.
  function watch(name, pathOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(FS, arguments);
      if (pathOf.apply(null, arguments)) changed();
      return result;
    };
  }

  function watchFileSystem() {
    watch('write', function (stream) { return stream && inSaveDir(stream.path); });
    watch('truncate', function (path) { return inSaveDir(typeof path === 'string' ? path : ''); });
    watch('ftruncate', function (fd) { var s = FS.getStream(fd); return s && inSaveDir(s.path); });
    watch('unlink', function (path) { return inSaveDir(path); });
    watch('rename', function (from, to) { return inSaveDir(from) || inSaveDir(to); });
    watch('mkdir', function (path) { return inSaveDir(path); });
    watch('rmdir', function (path) { return inSaveDir(path); });
  }

  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    FS.mkdir(SAVE_DIR);
    FS.mount(IDBFS, {}, SAVE_DIR);
    addRunDependency('agesprint-saves');
    FS.syncfs(true, function (error) {
      if (error) {
        state.lastError = String(error);
        err('Saves could not be read from the browser storage: ' + error);
      }
      watchFileSystem();
      state.ready = true;
      removeRunDependency('agesprint-saves');
    });
  });

  function leaving() { if (state.ready) { state.dirtySince = state.dirtySince || Date.now(); flush(); } }
  document.addEventListener('visibilitychange', function () { if (document.hidden) leaving(); });
  window.addEventListener('pagehide', leaving);

  Module['saves'] = {
    dir: SAVE_DIR,
    flush: leaving,
    status: function () {
      return { ready: state.ready, pending: !!state.dirtySince || state.syncing, syncs: state.syncs, lastError: state.lastError };
    }
  };
})();

// Sound: browsers start audio suspended until the player touches the page, and a touchstart is
// not yet such a touch on every browser, so every kind of first input tries again until sound
// runs. A hidden page is silent; sound comes back with the page.
(function () {
  function contexts() {
    var out = [];
    if (typeof AL !== 'undefined' && AL.contexts) {
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx) out.push(c.audioCtx);
      }
    }
    return out;
  }
  function resume() {
    if (document.hidden) return;
    contexts().forEach(function (ctx) { if (ctx.state === 'suspended') ctx.resume(); });
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'].forEach(function (type) {
    document.addEventListener(type, resume, true);
  });
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) contexts().forEach(function (ctx) { if (ctx.state === 'running') ctx.suspend(); });
    else resume();
  });
})();

// The page's view of the game: its state as the QA dump has it, and where a button is.
Module['game'] = {
  state: function () { return JSON.parse(UTF8ToString(Module['_agesprint_state']())); },
  button: function (name) { return JSON.parse(Module['ccall']('agesprint_button', 'string', ['string'], [name])); }
};
