// Runs inside the game's module in the browser, before the game starts: the save folder on
// IndexedDB, sound that browsers only allow after a touch, and the page's view of the game.

// Saves: /save is an IndexedDB-backed folder, read in before main runs. Every change the game
// makes there is written back at the end of the frame that made it (the game's SQLite commits
// run whole inside one frame, so what is written is always a committed state), and at once when
// the page is hidden or closed. Syncs never overlap; changes made during one are written by the
// next. A browser without IndexedDB, or one that refuses the page its storage (blocked site data,
// some private modes), gets no /save: the game keeps its progress in memory and says so, and the
// same happens when the browser stops taking writes in the middle of a session.
(function () {
  var SAVE_DIR = '/save';
  var ANSWER_MS = 5000;   // a storage that has not answered by then counts as refused
  var GIVE_UP_AFTER = 2;  // failed syncs in a row before the progress moves to memory
  var state = { ready: false, kept: false, reason: '', dirty: false, scheduled: false, syncing: false, again: false,
                syncs: 0, failures: 0, lastError: '', persistAsked: false, persisted: null };

  function inSaveDir(path) {
    return typeof path === 'string' && (path === SAVE_DIR || path.indexOf(SAVE_DIR + '/') === 0);
  }

  function describe(error) {
    return String((error && (error.message || error.name)) || error);
  }

  function refused(reason) {
    state.kept = false;
    state.reason = reason;
  }

  function flush() {
    state.scheduled = false;
    if (!state.dirty || !state.kept) return;
    if (state.syncing) {
      state.again = true;
      return;
    }
    state.dirty = false;
    state.syncing = true;
    FS.syncfs(false, function (error) {
      state.syncing = false;
      state.syncs++;
      if (error) {
        state.lastError = describe(error);
        state.dirty = true;
        if (++state.failures >= GIVE_UP_AFTER) {
          refused('the browser stopped taking writes: ' + state.lastError);
          if (Module['_agesprint_saves_lost']) Module['_agesprint_saves_lost']();
          return;
        }
      } else {
        state.failures = 0;
      }
      if (state.again || state.dirty) {
        state.again = false;
        state.dirty = true;
        schedule();
      }
    });
  }

  function schedule() {
    if (state.scheduled) return;
    state.scheduled = true;
    setTimeout(flush, 0);
  }

  function changed() {
    if (!state.ready || !state.kept) return;
    state.dirty = true;
    schedule();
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

  // Reads the folder in and proves the storage takes a write; `done('')` when it does, else the reason.
  function openStorage(done) {
    var finished = false;
    var timer = setTimeout(function () { finish('the browser storage did not answer'); }, ANSWER_MS);
    function finish(reason) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      done(reason);
    }
    var idb = null;
    try { idb = window.indexedDB; } catch (e) { return finish('IndexedDB is blocked (' + describe(e) + ')'); }
    if (!idb) return finish('this browser has no IndexedDB');
    try {
      FS.mount(IDBFS, {}, SAVE_DIR);
    } catch (e) {
      return finish('IndexedDB cannot be used (' + describe(e) + ')');
    }
    FS.syncfs(true, function (error) {
      if (error) return finish('the browser refused its storage (' + describe(error) + ')');
      try {
        FS.writeFile(SAVE_DIR + '/.storage-check', String(Date.now()));
      } catch (e) {
        return finish('the save folder takes no files (' + describe(e) + ')');
      }
      FS.syncfs(false, function (writeError) {
        finish(writeError ? 'the browser takes no writes (' + describe(writeError) + ')' : '');
      });
    });
  }

  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    FS.mkdir(SAVE_DIR);
    addRunDependency('agesprint-saves');
    openStorage(function (reason) {
      if (reason) {
        refused(reason);
      } else {
        state.kept = true;
        watchFileSystem();
      }
      state.ready = true;
      removeRunDependency('agesprint-saves');
    });
  });

  function leaving() {
    if (!state.ready || !state.kept) return;
    state.dirty = true;
    flush();
  }
  document.addEventListener('visibilitychange', function () { if (document.hidden) leaving(); });
  window.addEventListener('pagehide', leaving);

  Module['saves'] = {
    dir: SAVE_DIR,
    flush: leaving,
    // Once the player has finished a level the progress is worth keeping through the browser's
    // clean-ups of storage it may evict: asked once a session, the browser decides.
    askPersist: function () {
      if (state.persistAsked || !state.kept) return;
      state.persistAsked = true;
      if (!navigator.storage || !navigator.storage.persist) return;
      navigator.storage.persist().then(function (granted) { state.persisted = granted; },
                                       function () { state.persisted = false; });
    },
    status: function () {
      return { ready: state.ready, kept: state.kept, reason: state.reason, pending: state.dirty || state.syncing,
               syncs: state.syncs, lastError: state.lastError, persistAsked: state.persistAsked, persisted: state.persisted };
    }
  };
})();

// Sound: browsers start audio suspended until the player touches the page, and a touchstart is
// not yet such a touch on every browser, so every kind of first input tries again until sound
// runs. A hidden page is silent, and so is the page while the host runs an advert break; sound
// comes back with the page.
(function () {
  var held = false;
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
  function silence() {
    contexts().forEach(function (ctx) { if (ctx.state === 'running') ctx.suspend(); });
  }
  function resume() {
    if (document.hidden || held) return;
    contexts().forEach(function (ctx) { if (ctx.state === 'suspended') ctx.resume(); });
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'].forEach(function (type) {
    document.addEventListener(type, resume, true);
  });
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) silence();
    else resume();
  });
  Module['sound'] = {
    hold: function (on) {
      held = on;
      if (on) silence();
      else resume();
    },
    states: function () { return contexts().map(function (ctx) { return ctx.state; }); }
  };
})();

// The page's view of the game: its state as the QA dump has it, where a button is, and with
// ?frameStats the frame-time report so far (CSV, as --frame-stats writes it).
Module['game'] = {
  state: function () { return JSON.parse(UTF8ToString(Module['_agesprint_state']())); },
  button: function (name) { return JSON.parse(Module['ccall']('agesprint_button', 'string', ['string'], [name])); },
  frameStats: function () {
    try {
      return FS.readFile('/tmp/frame-stats.csv', { encoding: 'utf8' });
    } catch (e) {
      return '';
    }
  }
};
