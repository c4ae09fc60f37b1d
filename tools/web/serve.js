#!/usr/bin/env node
// Serves the browser build to a browser: node tools/web/serve.js --root DIR [--host ADDR] [--port N]
// The default address is 127.0.0.1, this machine only; --host 0.0.0.0 lets a phone on the same
// network open the game (every address it can use is printed). Only files under the root are
// served, read-only: a path is followed to its real file, which must lie inside the root, and no
// part of it may start with a dot. A file with a .br or .gz copy beside it goes out as that copy
// to a browser that takes the encoding (other text is gzipped here). Content-hashed names
// (agesprint.<hash>.wasm) are cached for good; everything else carries an ETag and Last-Modified
// and is revalidated (304). A request that fails gets its error status, and the server goes on.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { HASHED_NAME } = require('./bundle.js');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.ttf': 'font/ttf', '.otf': 'font/otf', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.ico': 'image/x-icon', '.txt': 'text/plain; charset=utf-8'
};
const COMPRESS = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.ttf', '.otf', '.ico', '.txt']);
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];  // in order of preference

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function statusOf(error) {
  if (error instanceof HttpError) return error.status;
  if (error && (error.code === 'ENOENT' || error.code === 'ENOTDIR' || error.code === 'ELOOP' || error.code === 'EISDIR')) return 404;
  if (error && (error.code === 'EACCES' || error.code === 'EPERM')) return 403;
  return 500;
}

// `files` is the file system to serve from (a test hands in one that fails on purpose); `extra`
// maps request paths to files outside the root (the browser checks' host page).
function start({ root, host = '127.0.0.1', port = 8080, quiet = false, onRequest = null, files = fs, extra = {} }) {
  const base = fs.realpathSync(path.resolve(root));
  const gzipCache = new Map();  // file -> { mtimeMs, size, body }
  const sent = { bytes: 0, requests: 0 };

  const inside = (real) => real === base || real.startsWith(base + path.sep);
  const hidden = (rel) => rel.split(/[\\/]/).some((part) => part.startsWith('.'));

  // The real file a request names, checked against the root; throws HttpError otherwise.
  function resolve(urlPath) {
    let rel;
    try {
      rel = decodeURIComponent(urlPath.split('?')[0]);
    } catch (e) {
      throw new HttpError(400, 'Bad request');
    }
    if (rel.includes('\0') || !rel.startsWith('/')) throw new HttpError(400, 'Bad request');
    if (Object.prototype.hasOwnProperty.call(extra, rel)) return extra[rel];
    if (rel.endsWith('/')) rel += 'index.html';
    const normal = path.posix.normalize(rel);
    if (hidden(normal)) throw new HttpError(404, 'Not found');
    const real = files.realpathSync(path.join(base, normal));
    if (!inside(real) || hidden(path.relative(base, real))) throw new HttpError(404, 'Not found');
    return real;
  }

  // The file or a precompressed copy of it the client takes, open, with its size and time.
  function representation(file, accepted) {
    for (const [encoding, suffix] of ENCODINGS) {
      if (!accepted.has(encoding)) continue;
      try {
        const real = files.realpathSync(file + suffix);
        if (!inside(real) && !Object.values(extra).includes(file)) continue;
        const fd = files.openSync(real, 'r');
        const stat = files.fstatSync(fd);
        if (stat.isFile()) return { fd, stat, encoding };
        files.closeSync(fd);
      } catch (e) { /* no such copy: the next */ }
    }
    const fd = files.openSync(file, 'r');
    const stat = files.fstatSync(fd);
    if (!stat.isFile()) {
      files.closeSync(fd);
      throw new HttpError(404, 'Not found');
    }
    return { fd, stat, encoding: null };
  }

  function fresh(req, etag, mtime) {
    const match = req.headers['if-none-match'];
    if (match) return match.split(',').some((t) => t.trim().replace(/^W\//, '') === etag || t.trim() === '*');
    const since = Date.parse(req.headers['if-modified-since'] || '');
    return !Number.isNaN(since) && Math.floor(mtime / 1000) * 1000 <= since;
  }

  function handle(req, res) {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' });
      return res.end();
    }
    const file = resolve(req.url);
    const ext = path.extname(file).toLowerCase();
    const accepted = new Set((req.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]));
    const rep = representation(file, COMPRESS.has(ext) ? accepted : new Set());
    let closed = false;
    const close = () => {
      if (closed) return;
      closed = true;
      try { files.closeSync(rep.fd); } catch (e) { /* already gone */ }
    };
    try {
      const { stat } = rep;
      const headers = {
        'Content-Type': TYPES[ext] || 'application/octet-stream',
        'Cache-Control': HASHED_NAME.test(path.basename(file)) ? 'public, max-age=31536000, immutable' : 'no-cache',
        'X-Content-Type-Options': 'nosniff',
        'Last-Modified': stat.mtime.toUTCString(),
        ETag: `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${rep.encoding ? '-' + rep.encoding : ''}"`,
      };
      if (COMPRESS.has(ext)) headers.Vary = 'Accept-Encoding';
      if (fresh(req, headers.ETag, stat.mtimeMs)) {
        close();
        res.writeHead(304, headers);
        return res.end();
      }
      // Our page shows download progress against the size before compression.
      if (!rep.encoding) headers['X-Uncompressed-Length'] = String(stat.size);
      else {
        try { headers['X-Uncompressed-Length'] = String(files.statSync(file).size); } catch (e) { /* left out */ }
      }
      if (!rep.encoding && COMPRESS.has(ext) && accepted.has('gzip')) {
        // Text with no precompressed copy: gzipped once per version of the file.
        let cached = gzipCache.get(file);
        if (!cached || cached.mtimeMs !== stat.mtimeMs || cached.size !== stat.size) {
          const raw = Buffer.alloc(stat.size);
          let at = 0;
          while (at < stat.size) {
            const n = files.readSync(rep.fd, raw, at, stat.size - at, at);
            if (n === 0) throw new HttpError(500, 'File changed while read');
            at += n;
          }
          cached = { mtimeMs: stat.mtimeMs, size: stat.size, body: zlib.gzipSync(raw, { level: 9 }) };
          gzipCache.set(file, cached);
        }
        close();
        headers['Content-Encoding'] = 'gzip';
        headers['Content-Length'] = String(cached.body.length);
        res.writeHead(200, headers);
        return res.end(req.method === 'HEAD' ? undefined : cached.body);
      }
      if (rep.encoding) headers['Content-Encoding'] = rep.encoding;
      headers['Content-Length'] = String(stat.size);
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        close();
        return res.end();
      }
      if (stat.size === 0) {
        close();
        return res.end();
      }
      // From here the stream owns the file: it closes it once its last read is back.
      const stream = files.createReadStream(null, { fd: rep.fd, autoClose: true, start: 0, end: stat.size - 1 });
      closed = true;
      let streamed = 0;
      stream.on('data', (chunk) => { streamed += chunk.length; });
      stream.on('end', () => {
        if (streamed < stat.size) res.destroy();  // the file shrank while it was sent
      });
      stream.on('error', () => res.destroy());  // the status is out already: cut the response short
      res.on('close', () => stream.destroy());
      stream.pipe(res);
    } catch (e) {
      close();
      throw e;
    }
  }

  const server = http.createServer((req, res) => {
    if (onRequest) onRequest(req.method, req.url);
    sent.requests++;
    const socket = req.socket;
    res.on('finish', () => {
      // Bytes on the wire, headers included, as a browser's transfer size counts them.
      const total = socket.bytesWritten;
      sent.bytes += total - (socket.agesprintCounted || 0);
      socket.agesprintCounted = total;
    });
    try {
      handle(req, res);
    } catch (e) {
      const status = statusOf(e);
      if (status === 500 && !quiet) console.error(`serve.js: ${req.url}: ${e.message}`);
      if (res.headersSent) return res.destroy();
      res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-cache' });
      res.end(status === 404 ? 'Not found\n' : status === 403 ? 'Forbidden\n' : status === 400 ? 'Bad request\n' : 'Server error\n');
    }
  });
  // A malformed request closes its own connection, nothing else.
  server.on('clientError', (err, socket) => socket.destroy());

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
      resolvePromise({ server, port: actual, url: `http://${host === '0.0.0.0' ? '127.0.0.1' : host}:${actual}/`, sent });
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
