#!/usr/bin/env node
// Makes the browser bundle: a static folder any HTTPS host can serve.
//   node tools/web/bundle.js --program DIR --page DIR --cjk-font FILE --out DIR
// From the linked game (agesprint.js, .wasm, .data in --program), the page (index.html, page.js,
// sw.js in --page) and the cut CJK font it writes into --out:
//   - every file but index.html, sw.js and favicon.ico under a content-hashed name
//     (agesprint.<10 hex>.wasm), so a host may cache it for good; index.html names them;
//   - the web app manifest and its icons (drawn by tools/web/icons.js), favicon and touch icon;
//   - sw.js with this version's list of files to keep for starts without a connection;
//   - a .br and a .gz copy of every file that compresses, for servers that send them as they are;
//   - bundle.json: the version, every logical name with its file, and the sizes (for the checks).
// The folder is emptied first: only this version's files are in it.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const HASH_LENGTH = 10;
// A content-hashed file name, as the server and the service worker recognise it.
const HASHED_NAME = new RegExp(`\\.[0-9a-f]{${HASH_LENGTH}}\\.[a-z0-9]+$`);
const COMPRESSED_TYPES = new Set(['.html', '.js', '.wasm', '.data', '.ttf', '.otf', '.webmanifest', '.json', '.ico']);
const THEME = '#1b2433';

function hashOf(buf) {
  return crypto.createHash('sha256').update(buf).digest('hex').slice(0, HASH_LENGTH);
}

function hashedName(name, buf) {
  const ext = path.extname(name);
  return `${name.slice(0, name.length - ext.length)}.${hashOf(buf)}${ext}`;
}

function read(file) {
  try {
    return fs.readFileSync(file);
  } catch (e) {
    throw new Error(`bundle.js: cannot read ${file}: ${e.message}`);
  }
}

// Icons take seconds to draw; they are kept beside the bundle until their drawing code changes.
function icons(cacheDir) {
  const code = ['icons.js', 'png.js'].map((f) => read(path.join(__dirname, f))).join('\n');
  const key = hashOf(Buffer.from(code));
  const dir = path.join(cacheDir, key);
  const names = ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'apple-touch-icon.png', 'favicon-32.png', 'favicon.ico'];
  if (!names.every((n) => fs.existsSync(path.join(dir, n)))) {
    const drawn = require('./icons.js').allIcons();
    fs.rmSync(cacheDir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    for (const n of names) fs.writeFileSync(path.join(dir, n), drawn[n]);
  }
  return Object.fromEntries(names.map((n) => [n, fs.readFileSync(path.join(dir, n))]));
}

function manifest(file) {
  return {
    id: './',
    name: 'Age Sprint',
    short_name: 'Age Sprint',
    description: 'Steer a runner from baby to senior along curved tracks.',
    start_url: './',
    scope: './',
    display: 'fullscreen',
    display_override: ['fullscreen', 'standalone'],
    orientation: 'portrait',
    theme_color: THEME,
    background_color: THEME,
    icons: [
      { src: file['icon-192.png'], sizes: '192x192', type: 'image/png', purpose: 'any' },
      { src: file['icon-512.png'], sizes: '512x512', type: 'image/png', purpose: 'any' },
      { src: file['icon-maskable-512.png'], sizes: '512x512', type: 'image/png', purpose: 'maskable' },
    ],
  };
}

function precompress(out, name, buf, sizes) {
  if (!COMPRESSED_TYPES.has(path.extname(name))) return;
  const br = zlib.brotliCompressSync(buf, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: buf.length },
  });
  const gz = zlib.gzipSync(buf, { level: 9 });
  if (br.length < buf.length) fs.writeFileSync(path.join(out, name + '.br'), br);
  if (gz.length < buf.length) fs.writeFileSync(path.join(out, name + '.gz'), gz);
  sizes[name] = { raw: buf.length, br: Math.min(br.length, buf.length), gzip: Math.min(gz.length, buf.length) };
}

function build({ program, page, cjkFont, out }) {
  const sources = {
    'agesprint.js': read(path.join(program, 'agesprint.js')),
    'agesprint.wasm': read(path.join(program, 'agesprint.wasm')),
    'agesprint.data': read(path.join(program, 'agesprint.data')),
    'page.js': read(path.join(page, 'page.js')),
    'fonts/NotoSansCJK-Bold.ttf': read(cjkFont),
  };
  const drawn = icons(path.join(path.dirname(path.resolve(out)), path.basename(out) + '_icons'));
  for (const n of ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'apple-touch-icon.png', 'favicon-32.png'])
    sources[n] = drawn[n];

  const file = {};
  for (const [name, buf] of Object.entries(sources)) file[name] = hashedName(name, buf);
  const manifestText = Buffer.from(JSON.stringify(manifest(file), null, 2) + '\n');
  sources['manifest.webmanifest'] = manifestText;
  file['manifest.webmanifest'] = hashedName('manifest.webmanifest', manifestText);

  // What the page and the game look up by name at run time.
  const runtime = {};
  for (const n of ['agesprint.js', 'agesprint.wasm', 'agesprint.data', 'fonts/NotoSansCJK-Bold.ttf']) runtime[n] = file[n];
  const head = [
    `<link rel="manifest" href="${file['manifest.webmanifest']}">`,
    `<link rel="icon" type="image/png" sizes="32x32" href="${file['favicon-32.png']}">`,
    `<link rel="apple-touch-icon" href="${file['apple-touch-icon.png']}">`,
    `<script>window.agesprintBundle = ${JSON.stringify({ files: runtime })};</script>`,
  ].join('\n');
  let html = read(path.join(page, 'index.html')).toString();
  const marker = /<!-- bundle:[^>]*-->/;
  if (!marker.test(html) || !html.includes('<script src="page.js">'))
    throw new Error(`bundle.js: ${path.join(page, 'index.html')} lacks the bundle marker or the page.js script`);
  html = html.replace(marker, head).replace('<script src="page.js">', `<script src="${file['page.js']}">`);

  // The version is everything the page loads: a change anywhere makes a new one.
  const version = hashOf(Buffer.from(html + JSON.stringify(file)));
  const precache = ['./', ...Object.entries(file).filter(([n]) => !n.startsWith('fonts/')).map(([, f]) => f)];
  const worker = read(path.join(page, 'sw.js')).toString()
    .replace('__VERSION__', version)
    .replace('__PRECACHE__', JSON.stringify(precache))
    .replace('__HASHED__', HASHED_NAME.toString());

  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(path.join(out, 'fonts'), { recursive: true });
  const sizes = {};
  const write = (name, buf) => {
    fs.writeFileSync(path.join(out, name), buf);
    precompress(out, name, buf, sizes);
  };
  for (const [name, buf] of Object.entries(sources)) write(file[name], buf);
  write('index.html', Buffer.from(html));
  write('sw.js', Buffer.from(worker));
  write('favicon.ico', drawn['favicon.ico']);
  const listing = { version, files: file, precache, sizes };
  fs.writeFileSync(path.join(out, 'bundle.json'), JSON.stringify(listing, null, 2) + '\n');
  return listing;
}

module.exports = { build, HASHED_NAME };

if (require.main === module) {
  const args = process.argv.slice(2);
  const opt = {};
  const names = { '--program': 'program', '--page': 'page', '--cjk-font': 'cjkFont', '--out': 'out' };
  for (let i = 0; i < args.length; i += 2) {
    if (!names[args[i]] || !args[i + 1]) {
      console.error(`bundle.js: unknown or incomplete argument '${args[i]}'\nUsage: bundle.js --program DIR --page DIR --cjk-font FILE --out DIR`);
      process.exit(2);
    }
    opt[names[args[i]]] = args[i + 1];
  }
  for (const k of Object.values(names)) {
    if (!opt[k]) {
      console.error(`bundle.js: ${Object.keys(names).find((f) => names[f] === k)} is required`);
      process.exit(2);
    }
  }
  try {
    const b = build(opt);
    const first = Object.entries(b.sizes).filter(([n]) => !n.startsWith('fonts/')).reduce((s, [, v]) => s + v.br, 0);
    console.log(`Bundle ${b.version} in ${opt.out}: ${(first / 1048576).toFixed(2)} MB brotli to the menu`);
  } catch (e) {
    console.error(e.message);
    process.exit(1);
  }
}
