// Node programs of the WebAssembly build (the headless game, the test suites) run like native
// ones: they see the caller's environment (XDG_DATA_HOME, HOME, LANG, ...) where emscripten would
// give them a made-up one, and they read their .wasm beside them from disk (this emscripten would
// try fetch() on a file path, which node's fetch refuses).
Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
