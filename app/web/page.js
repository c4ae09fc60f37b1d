// The page around the game: a portrait canvas that fills the screen inside its safe area, a
// loading bar while the game and its data download, a plain message when the game cannot run
// here, and the game's flags from the address (?lang=JA&autoplay). Only flags that choose how to
// play come from the address; files and folders are fixed here. The bundle's file names (with
// their content hashes) come from window.agesprintBundle, written into index.html by the build.
// The page also connects the game to a host page around it (a web-game portal), to the browser's
// online state, and installs the service worker that lets the game start without a connection.
(function () {
  'use strict';
  var bundle = window.agesprintBundle || { files: {} };
  var fileName = function (name) { return bundle.files[name] || name; };
  var canvas = document.getElementById('canvas');
  var stage = document.getElementById('stage');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var reload = document.getElementById('reload');
  var rotate = document.getElementById('rotate');
  var timings = { firstFrame: 0, downloaded: 0, bytes: 0 };
  var failed = false;
  window.agesprintTimings = timings;

  function show(text, fraction) {
    if (failed) return;  // a failure's words stay on screen
    status.textContent = text;
    if (fraction !== undefined) fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
  }
  function fail(text) {
    if (failed) return;
    show(text, 1);
    failed = true;
    loading.classList.remove('done');
    loading.classList.add('failed');
    reload.hidden = false;
  }
  reload.addEventListener('click', function () { location.reload(); });

  // The game is drawn for a portrait phone: full screen there, a portrait column on a wide screen,
  // always inside the screen's safe area (notches, rounded corners, the home bar). The game reads
  // the canvas's CSS size times devicePixelRatio every frame.
  function layout() {
    var style = getComputedStyle(stage);
    var w = stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    var h = stage.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    var landscape = w / h > 0.75;
    canvas.style.width = (landscape ? Math.round(h * 9 / 16) : w) + 'px';
    canvas.style.height = h + 'px';
    if (landscape) hintRotation();
  }

  // Turned sideways, a phone shows the game as a column; once, a short hint says it plays upright.
  var HINT_KEY = 'agesprint.rotateHintShown';
  function hintRotation() {
    var touch = typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
    if (!touch || !rotate.hidden) return;
    try {
      if (localStorage.getItem(HINT_KEY)) return;
      localStorage.setItem(HINT_KEY, '1');
    } catch (e) {
      if (hintRotation.shown) return;  // no storage: once a visit
    }
    hintRotation.shown = true;
    rotate.hidden = false;
    setTimeout(function () { rotate.classList.add('gone'); }, 2500);
    setTimeout(function () { rotate.hidden = true; }, 3200);
  }
  layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', function () { setTimeout(layout, 50); });
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });

  var FLAGS = { lang: 1, cohort: 1, ads: 1, seed: 1, level: 1, quality: 1, autoplay: 0, progress: 0, offline: 0 };
  var args = ['--data', '/data', '--save', '/save'];
  new URLSearchParams(location.search).forEach(function (value, key) {
    // ?frameStats: the frame-time report, in a file of the page's (Module.game.frameStats()).
    if (key === 'frameStats') return args.push('--frame-stats', '/tmp/frame-stats.csv');
    if (!(key in FLAGS)) return;
    args.push('--' + key);
    if (FLAGS[key]) args.push(value);
  });

  // Without WebGL 2 the game cannot draw at all: say so before downloading anything.
  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }
  var NO_WEBGL = 'Age Sprint needs WebGL 2, which this browser does not offer or has switched off. ' +
                 'Turn on hardware (graphics) acceleration in the browser\u2019s settings, or open the game in a ' +
                 'current Chrome, Firefox, Edge or Safari (15 or later).';

  // The browser's online flag, kept by its events, is what the game asks before a run.
  var online = navigator.onLine !== false;
  window.addEventListener('online', function () { online = true; });
  window.addEventListener('offline', function () { online = false; });

  // The host page around the game, if any: the page's own window.agesprintHost, or the one of the
  // page that embeds it (same origin). Every function is optional; see the README.
  function findHost() {
    if (window.agesprintHost) return window.agesprintHost;
    try {
      if (window.parent !== window && window.parent.agesprintHost) return window.parent.agesprintHost;
    } catch (e) { /* another origin's page: no host */ }
    return null;
  }
  var host = findHost();
  function hostCall(name, detail) {
    if (!host || typeof host[name] !== 'function') return undefined;
    try {
      return host[name](detail);
    } catch (e) {
      console.warn('The host page\u2019s ' + name + ' failed: ' + e);
      return undefined;
    }
  }
  var hostBridge = {
    runs: function (rewarded) { return !!host && typeof host[rewarded ? 'rewarded' : 'interstitial'] === 'function'; },
    event: function (name, detail) {
      if (name === 'levelEnd' && detail.result === 'won' && Module.saves) Module.saves.askPersist();
      hostCall(name, detail);
    },
    // The host runs the break; the game stays paused and silent until its promise settles, and
    // hears the result exactly once (a rewarded video pays only when the promise gives true).
    advert: function (rewarded, placement, id) {
      var settled = false;
      function finish(earned) {
        if (settled) return;
        settled = true;
        if (Module.sound) Module.sound.hold(false);
        Module._agesprint_advert_done(id, rewarded && earned === true ? 1 : 0);
      }
      if (Module.sound) Module.sound.hold(true);
      var answer;
      try {
        answer = host[rewarded ? 'rewarded' : 'interstitial']({ placement: placement });
      } catch (e) {
        console.warn('The host page\u2019s advert break failed: ' + e);
        return finish(false);
      }
      Promise.resolve(answer).then(finish, function (e) {
        console.warn('The host page\u2019s advert break failed: ' + e);
        finish(false);
      });
    }
  };

  // Downloads with progress; the bar covers both files by their sizes.
  function download(urls) {
    var got = urls.map(function () { return 0; }), total = urls.map(function () { return 0; });
    function progress() {
      var a = got.reduce(function (s, v) { return s + v; }, 0), b = total.reduce(function (s, v) { return s + v; }, 0);
      show('Loading\u2026 ' + (a / 1048576).toFixed(1) + ' MB', b > 0 ? 0.9 * a / b : 0);
    }
    return Promise.all(urls.map(function (url, i) {
      return fetch(url).then(function (response) {
        if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
        // Our server names the size before compression; elsewhere Content-Length is the best guess.
        total[i] = Number(response.headers.get('X-Uncompressed-Length')) || Number(response.headers.get('Content-Length')) || 0;
        if (!response.body || !response.body.getReader) return response.arrayBuffer();
        var reader = response.body.getReader(), parts = [];
        function pump() {
          return reader.read().then(function (r) {
            if (r.done) {
              var out = new Uint8Array(got[i]), at = 0;
              parts.forEach(function (p) { out.set(p, at); at += p.length; });
              return out.buffer;
            }
            parts.push(r.value);
            got[i] += r.value.length;
            if (total[i] < got[i]) total[i] = got[i];
            progress();
            return pump();
          });
        }
        return pump();
      });
    }));
  }

  var Module = window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.info(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) { fail('The game stopped unexpectedly (' + what + '). Reloading the page starts it again.'); },
    onGameFailed: function (why) { fail(/WebGL/.test(why) ? NO_WEBGL : why); },
    onFirstFrame: function () {
      timings.firstFrame = performance.now();
      show('', 1);
      loading.classList.add('done');
    },
    onGameEnded: function (code) { console.info('Game ended with code ' + code); },
    setStatus: function (text) { if (text) show(text); },
    locateFile: function (path) { return fileName(path); },
    online: function () { return online; },
    host: hostBridge
  };

  window.addEventListener('error', function (e) { fail('Error: ' + (e.message || e)); });

  // The service worker keeps this version for starts without a connection (secure pages only).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.info('No offline start: ' + e.message); });
  }

  if (!hasWebGL2()) return fail(NO_WEBGL);
  show('Loading\u2026', 0);
  download([fileName('agesprint.wasm'), fileName('agesprint.data')]).then(function (files) {
    timings.downloaded = performance.now();
    timings.bytes = files[0].byteLength + files[1].byteLength;
    Module.wasmBinary = files[0];
    Module.getPreloadedPackage = function (name) { return name.indexOf('agesprint') >= 0 ? files[1] : null; };
    show('Starting\u2026', 0.95);
    var script = document.createElement('script');
    script.src = fileName('agesprint.js');
    script.onerror = function () { fail('The game could not be loaded. Check the connection and reload the page.'); };
    document.body.appendChild(script);
  }).catch(function (e) {
    fail('The game could not be downloaded (' + e.message + '). Check the connection and reload the page.');
  });
})();
