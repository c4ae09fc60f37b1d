#!/usr/bin/env node
// The bundle server (tools/web/serve.js) on 127.0.0.1, over plain HTTP requests:
//   node tests/web/serve_check.js
// It sends a precompressed copy by Accept-Encoding, caches hashed names for good and revalidates
// the rest (304); it answers a bad request with its error status and goes on serving: a file it
// cannot read or that breaks off mid-read, a malformed address; and it never serves what lies
// outside its root (a symlink out, ../) or a dotfile.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { start } = require('../../tools/web/serve.js');
const { checker } = require('./helpers.js');

const { check, finish } = checker();

function get(port, urlPath, headers = {}) {
  return new Promise((resolve) => {
    // A raw path (no URL normalising), so ../ and odd escapes reach the server as sent.
    const req = http.request({ host: '127.0.0.1', port, path: urlPath, headers, agent: false }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
      res.on('error', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts), cut: true }));
      res.on('aborted', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts), cut: true }));
    });
    req.on('error', (e) => resolve({ status: 0, error: e.code }));
    req.end();
  });
}

// A file system that fails where told: reading "locked.js" is refused, "broken.data" breaks
// off after its first bytes, everything else is the real one.
function failingFiles() {
  const fail = (code) => Object.assign(new Error(code), { code });
  return {
    ...fs,
    openSync: (file, flags) => {
      if (path.basename(String(file)) === 'locked.js') throw fail('EACCES');
      return fs.openSync(file, flags);
    },
    createReadStream: (p, options) => {
      const stream = fs.createReadStream(p, options);
      if (options && options.fd !== undefined && fs.fstatSync(options.fd).size === 200000) {
        let sent = 0;
        stream.on('data', (chunk) => {
          sent += chunk.length;
          if (sent > 1000) stream.destroy(fail('EIO'));
        });
      }
      return stream;
    },
  };
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'agesprint-serve-'));
  const root = path.join(dir, 'root');
  fs.mkdirSync(root);
  const text = 'console.log("the game");\n'.repeat(200);
  fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html><title>t</title>');
  fs.writeFileSync(path.join(root, 'agesprint.0123456789.js'), text);
  fs.writeFileSync(path.join(root, 'agesprint.0123456789.js.br'), zlib.brotliCompressSync(text));
  fs.writeFileSync(path.join(root, 'agesprint.0123456789.js.gz'), zlib.gzipSync(text));
  fs.writeFileSync(path.join(root, 'locked.js'), 'secret');
  fs.writeFileSync(path.join(root, 'broken.data'), Buffer.alloc(200000, 7));
  fs.writeFileSync(path.join(root, '.env'), 'KEY=1');
  fs.writeFileSync(path.join(dir, 'outside.txt'), 'not for the web');
  fs.symlinkSync(path.join(dir, 'outside.txt'), path.join(root, 'out.txt'));
  fs.symlinkSync(path.join(root, '.env'), path.join(root, 'env.txt'));
  fs.symlinkSync(path.join(root, 'index.html'), path.join(root, 'home.html'));

  const srv = await start({ root, port: 0, quiet: true, files: failingFiles() });
  const port = srv.port;
  try {
    const br = await get(port, '/agesprint.0123456789.js', { 'Accept-Encoding': 'gzip, deflate, br' });
    const gz = await get(port, '/agesprint.0123456789.js', { 'Accept-Encoding': 'gzip' });
    const plain = await get(port, '/agesprint.0123456789.js');
    check('a precompressed copy goes out by the encoding asked for', br.headers['content-encoding'] === 'br' &&
          zlib.brotliDecompressSync(br.body).toString() === text && gz.headers['content-encoding'] === 'gzip' &&
          zlib.gunzipSync(gz.body).toString() === text && !plain.headers['content-encoding'] && plain.body.toString() === text,
          `${br.headers['content-encoding']} ${br.body.length} B, ${gz.headers['content-encoding']} ${gz.body.length} B, plain ${plain.body.length} B`);
    check('a hashed name is cached for good, the page is revalidated',
          /immutable/.test(br.headers['cache-control']) && /max-age=31536000/.test(br.headers['cache-control']) &&
          (await get(port, '/')).headers['cache-control'] === 'no-cache');

    const page = await get(port, '/');
    const byTag = await get(port, '/', { 'If-None-Match': page.headers.etag });
    const byDate = await get(port, '/', { 'If-Modified-Since': page.headers['last-modified'] });
    const stale = await get(port, '/', { 'If-None-Match': '"something-else"' });
    check('a request that names the file it has gets 304 (ETag or date), another gets 200',
          byTag.status === 304 && byTag.body.length === 0 && byDate.status === 304 && stale.status === 200,
          `${byTag.status}, ${byDate.status}, ${stale.status}`);
    const brTag = (await get(port, '/agesprint.0123456789.js', { 'Accept-Encoding': 'br', 'If-None-Match': plain.headers.etag }));
    check('each encoding has its own ETag', brTag.status === 200 && br.headers.etag !== plain.headers.etag);

    const refused = [
      ['/out.txt', 404, 'a symlink out of the root'],
      ['/env.txt', 404, 'a symlink to a dotfile'],
      ['/.env', 404, 'a dotfile'],
      ['/../outside.txt', 404, 'a path above the root'],
      ['/%2e%2e/outside.txt', 404, 'an escaped path above the root'],
      ['/%E0%A4%A', 400, 'a malformed escape'],
      ['/nothing.js', 404, 'a missing file'],
      ['/locked.js', 403, 'a file the server may not read'],
    ];
    for (const [url, status, what] of refused) {
      const r = await get(port, url);
      check(`${what} gets ${status}`, r.status === status && !r.body.toString().includes('not for the web') &&
            !r.body.toString().includes('KEY=1') && !r.body.toString().includes('secret'), `${url}: ${r.status}`);
    }
    check('a symlink within the root is followed', (await get(port, '/home.html')).status === 200);
    const broken = await get(port, '/broken.data');
    check('a file that breaks off mid-read is cut short, not sent as whole', broken.cut || broken.body.length < 200000,
          `${broken.body.length} of 200000 bytes`);
    const post = await get(port, '/', {});
    check('after all of these the server still serves', post.status === 200 && (await get(port, '/agesprint.0123456789.js')).status === 200);
  } finally {
    srv.server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  process.exit(finish());
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
