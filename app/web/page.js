// The page around the game: a portrait canvas that fills the screen, a loading bar while the game
// and its data download, and the game's flags from the address (?lang=JA&autoplay). Only flags
// that choose how to play come from the address; files and folders are fixed here.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var timings = { firstFrame: 0, downloaded: 0, bytes: 0 };
  window.agesprintTimings = timings;

  function show(text, fraction) {
    status.textContent = text;
    if (fraction !== undefined) fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
  }
  function fail(text) {
    loading.classList.remove('done');
    loading.classList.add('failed');
    show(text, 1);
  }

  // The game is drawn for a portrait phone: full screen there, a portrait column on a wide screen.
  // The game reads the canvas's CSS size times devicePixelRatio every frame.
  function layout() {
    var vv = window.visualViewport;
    var w = vv ? vv.width : window.innerWidth, h = vv ? vv.height : window.innerHeight;
    var width = w / h > 0.75 ? Math.round(h * 9 / 16) : w;
    canvas.style.width = width + 'px';
    canvas.style.height = h + 'px';
  }
  layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', function () { setTimeout(layout, 50); });
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });

  var FLAGS = { lang: 1, cohort: 1, ads: 1, seed: 1, autoplay: 0, progress: 0 };
  var args = ['--data', '/data', '--save', '/save'];
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (!(key in FLAGS)) return;
    args.push('--' + key);
    if (FLAGS[key]) args.push(value);
  });

  // Downloads with progress; the bar covers both files by their sizes.
  function download(urls) {
    var got = urls.map(function () { return 0; }), total = urls.map(function () { return 0; });
    function progress() {
      var a = got.reduce(function (s, v) { return s + v; }, 0), b = total.reduce(function (s, v) { return s + v; }, 0);
      show('Loading… ' + (a / 1048576).toFixed(1) + ' MB', b > 0 ? 0.9 * a / b : 0);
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
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) { fail('The game stopped: ' + what); },
    onFirstFrame: function () {
      timings.firstFrame = performance.now();
      show('', 1);
      loading.classList.add('done');
    },
    onGameEnded: function (code) { console.log('Game ended with code ' + code); },
    setStatus: function (text) { if (text) show(text); },
    locateFile: function (path) { return path; }
  };

  window.addEventListener('error', function (e) { fail('Error: ' + (e.message || e)); });

  show('Loading…', 0);
  download(['agesprint.wasm', 'agesprint.data']).then(function (files) {
    timings.downloaded = performance.now();
    timings.bytes = files[0].byteLength + files[1].byteLength;
    Module.wasmBinary = files[0];
    Module.getPreloadedPackage = function (name) { return name.indexOf('agesprint.data') >= 0 ? files[1] : null; };
    show('Starting…', 0.95);
    var script = document.createElement('script');
    script.src = 'agesprint.js';
    script.onerror = function () { fail('agesprint.js could not be loaded'); };
    document.body.appendChild(script);
  }).catch(function (e) { fail('The game could not be downloaded: ' + e.message); });
})();
