#!/usr/bin/env node
// The browser version's frame rate on a dense phone screen: headless Chromium (SwiftShader WebGL 2)
// emulating a 390×844 phone at device pixel ratio 3, the bundle served on 127.0.0.1, the bot
// playing level 1 at each quality level asked for (?quality=N&autoplay&frameStats). Per level:
// the canvas's backing store against the screen's physical pixels, and from the game's own
// frame-time report the frames per second of play at that level (the tuner, on as shipped, may step
// away from it: the last column is the levels it went through) and the share within 16.7 ms.
//   node bench/web_frame_rate.js [--web build/wasm/web] [--qualities 0,1,2] [--seconds 20] [--ratio 3]
// Pin it with taskset (`taskset -c 2,3 node bench/web_frame_rate.js`): Chromium inherits the cores.
// The last line is the frames per second of play at quality 0.
'use strict';
const path = require('path');
const { Browser, sleep } = require('../tools/web/cdp.js');
const { start } = require('../tools/web/serve.js');

const root = path.resolve(__dirname, '..');
const args = process.argv.slice(2);
const arg = (name, fallback) => { const i = args.indexOf(name); return i >= 0 && args[i + 1] ? args[i + 1] : fallback; };
const webDir = arg('--web', path.join(root, 'build/wasm/web'));
const qualities = arg('--qualities', '0,1,2').split(',').map(Number);
const seconds = Number(arg('--seconds', '20'));
const ratio = Number(arg('--ratio', '3'));
const [cssW, cssH] = [390, 844];

// The report's frames of play at quality level q (the tuner may leave it): frame,ms,costMs,quality,phase,inPlay.
function summarise(csv, q) {
  const rows = csv.trim().split('\n').slice(1).map((l) => l.split(',')).filter((f) => f[5] === '1');
  const ms = rows.filter((f) => Number(f[3]) === q).map((f) => Number(f[1])).filter((v) => v > 0);
  const total = ms.reduce((s, v) => s + v, 0);
  return {
    frames: ms.length,
    fps: total > 0 ? (1000 * ms.length) / total : 0,
    within: ms.length ? (100 * ms.filter((v) => v <= 16.7).length) / ms.length : 0,
    qualities: [...new Set(rows.map((f) => f[3]))].join('>')
  };
}

(async () => {
  const srv = await start({ root: webDir, port: 0, quiet: true });
  const browser = await Browser.launch({ width: cssW, height: cssH });
  const results = {};
  try {
    console.log('quality  canvas      of physical  frames  fps of play  within 16.7 ms  levels');
    for (const q of qualities) {
      const page = await browser.newPage({ isolated: true });
      await page.init();
      await page.emulatePhone(cssW, cssH, ratio);
      await page.goto(`${srv.url}?quality=${q}&autoplay&frameStats`);
      await page.waitFor('window.Module && Module.game && Module.game.state && Module.game.state().phase === "GAME"', 180000, 'the run to start');
      // The backing store as the level asked for sizes it, before the tuner can move the level.
      await sleep(500);
      const canvas = await page.evaluate('({ w: Module.canvas.width, h: Module.canvas.height })');
      await sleep(seconds * 1000);
      const s = summarise(await page.evaluate('Module.game.frameStats()'), q);
      const share = (100 * canvas.w * canvas.h) / (cssW * ratio * cssH * ratio);
      console.log(`${String(q).padEnd(8)} ${`${canvas.w}x${canvas.h}`.padEnd(11)} ${share.toFixed(0).padStart(9)} %  ${String(s.frames).padStart(6)}  ${s.fps.toFixed(1).padStart(11)}  ${s.within.toFixed(1).padStart(12)} %  ${s.qualities}`);
      results[q] = s.fps;
      await page.close();
    }
  } finally {
    await browser.close();
    srv.server.close();
  }
  console.log(`web_fps_of_play_quality0_ratio${ratio}: ${(results[0] || 0).toFixed(1)}`);
})().catch((e) => { console.error(e); process.exit(1); });
