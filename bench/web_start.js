#!/usr/bin/env node
// How big the browser version's first download is and how soon it shows its first frame, beside
// the desktop build's first frame.
//   node bench/web_start.js [--web build/wasm/web] [--native build/app/agesprint] [--data data] [--loads 3]
// Sizes: every file of the bundle (bundle.json), raw, brotli and gzip as the bundled server sends
// them; the CJK font, fetched only for Japanese, Korean or Chinese, apart; and the bytes a first
// visit really moves (the server counts them, headers and the offline copy included).
// Times: headless Chromium as a phone (SwiftShader WebGL 2, a fresh profile each load, served from
// 127.0.0.1), from navigation to the first frame on screen, median of several loads; natively,
// process start to the first frame, under Xvfb with Mesa's software GL. The last line is the first
// visit's transfer in MB.
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser, sleep } = require('../tools/web/cdp.js');
const { start } = require('../tools/web/serve.js');

const root = path.resolve(__dirname, '..');
const args = process.argv.slice(2);
const arg = (name, fallback) => { const i = args.indexOf(name); return i >= 0 && args[i + 1] ? args[i + 1] : fallback; };
const webDir = arg('--web', path.join(root, 'build/wasm/web'));
const native = arg('--native', path.join(root, 'build/app/agesprint'));
const dataDir = arg('--data', path.join(root, 'data'));
const loads = Number(arg('--loads', '3'));

const mb = (n) => (n / 1048576).toFixed(2);
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

function sizes() {
  const bundle = JSON.parse(fs.readFileSync(path.join(webDir, 'bundle.json'), 'utf8'));
  let raw = 0, br = 0, gz = 0;
  console.log('Bundle files (raw, brotli, gzip):');
  for (const [name, s] of Object.entries(bundle.sizes)) {
    const apart = name.startsWith('fonts/');
    if (!apart) { raw += s.raw; br += s.br; gz += s.gzip; }
    console.log(`  ${name.padEnd(44)} ${mb(s.raw).padStart(6)} ${mb(s.br).padStart(6)} ${mb(s.gzip).padStart(6)} MB${apart ? '  (CJK languages only)' : ''}`);
  }
  console.log(`  ${'to the menu'.padEnd(44)} ${mb(raw).padStart(6)} ${mb(br).padStart(6)} ${mb(gz).padStart(6)} MB (icons aside)`);
}
async function webFirstFrames() {
  const srv = await start({ root: webDir, port: 0, quiet: true });
  const browser = await Browser.launch();
  const times = [], downloads = [], moved = [];
  try {
    for (let i = 0; i < loads; ++i) {
      const page = await browser.newPage({ isolated: true });  // a first visit: nothing kept
      await page.init();
      await page.emulatePhone(360, 640, 2);
      srv.sent.bytes = 0;
      await page.goto(srv.url);
      const t = await page.waitFor('window.agesprintTimings && window.agesprintTimings.firstFrame > 0 && window.agesprintTimings', 120000, 'the first frame');
      times.push(t.firstFrame);
      downloads.push(t.downloaded);
      await page.waitFor('navigator.serviceWorker.controller !== null', 30000, 'the offline copy');
      await sleep(2000);
      moved.push(srv.sent.bytes);
      await page.close();
    }
  } finally {
    await browser.close();
    srv.server.close();
  }
  return { firstFrame: median(times), downloaded: median(downloads), moved: median(moved) };
}

function nativeFirstFrames() {
  if (!fs.existsSync(native)) return null;
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const save = fs.mkdtempSync(path.join(os.tmpdir(), 'agesprint-bench-'));
    const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1080x1920x24', native, '--data', dataDir, '--save', save, '--frames', '2'],
                        { encoding: 'utf8', env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1' } });
    fs.rmSync(save, { recursive: true, force: true });
    const m = /First frame drawn (\d+) ms after start/.exec(`${r.stdout || ''}${r.stderr || ''}`);
    if (m) times.push(Number(m[1]));
  }
  return times.length ? median(times) : null;
}

(async () => {
  sizes();
  const web = await webFirstFrames();
  console.log(`First visit moved: ${mb(web.moved)} MB (budget 1.2 MB)`);
  console.log(`Time to first frame, browser (phone, 720x1280): ${Math.round(web.firstFrame)} ms after navigation (download done at ${Math.round(web.downloaded)} ms), median of ${loads}`);
  const nat = nativeFirstFrames();
  console.log(nat === null ? 'Time to first frame, native: not measured (no native build or no xvfb-run)'
                           : `Time to first frame, native (540x960 window): ${nat} ms after start, median of ${loads}`);
  console.log(`web_first_visit_mb: ${mb(web.moved)}`);
})().catch((e) => { console.error(e); process.exit(1); });
