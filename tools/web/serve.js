#!/usr/bin/env node
// Serves the browser build to a browser: node tools/web/serve.js --root DIR [--host ADDR] [--port N]
// The default address is 127.0.0.1, this machine only; --host 0.0.0.0 lets a phone on the same
// network open the game (every address it can use is printed). Only files under the root are
// served, read-only; text and the WebAssembly module go gzip-compressed to browsers that take it.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.ttf': 'font/ttf', '.json': 'application/json', '.png': 'image/png',
  '.ico': 'image/x-icon'
};
const COMPRESS = new Set(['.html', '.js', '.wasm', '.data', '.json', '.ttf']);

function start({ root, host = '127.0.0.1', port = 8080, quiet = false, onRequest = null }) {
  const base = fs.realpathSync(path.resolve(root));
  const gzipCache = new Map();  // file -> { mtimeMs, body }

  function resolve(urlPath) {
    let rel;
    try { rel = decodeURIComponent(urlPath.split('?')[0]); } catch (e) { return null; }
    if (rel.includes('\0')) return null;
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(base, '.' + path.posix.normalize('/' + rel));
    if (file !== base && !file.startsWith(base + path.sep)) return null;
    return file;
  }

  const server = http.createServer((req, res) => {
    if (onRequest) onRequest(req.method, req.url);
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' });
      return res.end();
    }
    const file = resolve(req.url);
    let stat = null;
    try { if (file) stat = fs.statSync(file); } catch (e) { stat = null; }
    if (!stat || !stat.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      return res.end('Not found\n');
    }
    const ext = path.extname(file).toLowerCase();
    const headers = { 'Content-Type': TYPES[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache',
                      'X-Content-Type-Options': 'nosniff', 'X-Uncompressed-Length': String(stat.size) };
    let body;
    if (COMPRESS.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      let cached = gzipCache.get(file);
      if (!cached || cached.mtimeMs !== stat.mtimeMs) {
        cached = { mtimeMs: stat.mtimeMs, body: zlib.gzipSync(fs.readFileSync(file), { level: 9 }) };
        gzipCache.set(file, cached);
      }
      body = cached.body;
      headers['Content-Encoding'] = 'gzip';
      headers['Vary'] = 'Accept-Encoding';
    } else {
      body = fs.readFileSync(file);
    }
    headers['Content-Length'] = String(body.length);
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });

  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const actual = server.address().port;
      if (!quiet) {
        const shown = host === '0.0.0.0' || host === '::' ? lanAddresses() : [host];
        for (const a of shown) console.log(`Age Sprint is served at http://${a.includes(':') ? '[' + a + ']' : a}:${actual}/`);
        if (host === '127.0.0.1' || host === 'localhost') console.log('Only this machine can open it; for a phone on the same network use ./play --web --web-host 0.0.0.0.');
        console.log('Ctrl-C stops the server.');
      }
      resolvePromise({ server, port: actual, url: `http://${host === '0.0.0.0' ? '127.0.0.1' : host}:${actual}/` });
    });
  });
}

function lanAddresses() {
  const out = [];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list || []) if (a.family === 'IPv4') out.push(a.address);
  return out.length ? out : ['127.0.0.1'];
}

module.exports = { start };

if (require.main === module) {
  const args = process.argv.slice(2);
  const opt = { root: null, host: '127.0.0.1', port: 8080 };
  for (let i = 0; i < args.length; ++i) {
    const a = args[i], v = args[i + 1];
    if (a === '--root' && v) opt.root = v, ++i;
    else if (a === '--host' && v) opt.host = v, ++i;
    else if (a === '--port' && v && /^\d+$/.test(v) && Number(v) < 65536) opt.port = Number(v), ++i;
    else {
      console.error(`serve.js: unknown or incomplete argument '${a}'\nUsage: serve.js --root DIR [--host ADDR] [--port N]`);
      process.exit(2);
    }
  }
  if (!opt.root) {
    console.error('serve.js: --root DIR is required');
    process.exit(2);
  }
  start(opt).catch((e) => {
    console.error(`serve.js: cannot listen on ${opt.host}:${opt.port}: ${e.message}`);
    process.exit(1);
  });
}
