#!/usr/bin/env node
// The browser build as a phone's browser runs it: the bundle served on 127.0.0.1, headless
// Chromium (WebGL 2 on SwiftShader) emulating a touch phone, driven over the DevTools protocol.
//   node tests/web/browser_check.js --root <build>/web --screens <dir for web_*.png>
// Checks, in order: the page loads and draws without errors; a screenshot is not blank; a phone
// starts at quality level 1; a tap on the play button starts the run and a finger drag moves the
// runner sideways; the level and coins a won level saved are still there after a reload; a
// corrupt save file is kept aside and the game starts from defaults; the CJK font is downloaded
// only once a CJK language is chosen; the console has no warnings or errors in the normal session
// (the menu and a level played).
'use strict';
const path = require('path');
const { Browser, sleep } = require('../../tools/web/cdp.js');
const { decode, colourStats } = require('../../tools/web/png.js');
const { start } = require('../../tools/web/serve.js');
const { checker, state, loaded, buttonCentre, savesSettled } = require('./helpers.js');

const args = process.argv.slice(2);
const arg = (name, fallback) => { const i = args.indexOf(name); return i >= 0 && args[i + 1] ? args[i + 1] : fallback; };
const root = arg('--root', null);
const screens = arg('--screens', 'screens');
if (!root) {
  console.error('usage: browser_check.js --root <build>/web [--screens DIR]');
  process.exit(2);
}

const FONT = 'NotoSansCJK-Bold';  // the cut CJK face, under its hashed name
const { check, finish } = checker();

// The runner's sideways offset once it has moved past `beyond` (the game reads a finger once a
// frame, and a loaded machine draws few frames), or where it is after a few seconds.
async function xPosPast(page, beyond, direction) {
  const until = Date.now() + 5000;
  for (;;) {
    const x = (await state(page)).runners[0].xPos;
    if ((x - beyond) * direction > 0 || Date.now() > until) return x;
    await sleep(100);
  }
}

async function canvasBox(page) {
  return page.evaluate('(() => { const b = document.getElementById("canvas").getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height }; })()');
}

async function notBlank(page, file) {
  const stats = colourStats(decode(await page.screenshot(path.join(screens, file))));
  return { ok: stats.colours >= 40 && stats.dominantShare < 0.9, detail: `${file}: ${stats.colours} colours, commonest ${(stats.dominantShare * 100).toFixed(0)}%` };
}

// IndexedDB as the save folder keeps it: one record per path under the database named after it.
const CORRUPT_SAVE = `new Promise((resolve, reject) => {
  const open = indexedDB.open('/save');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result, tx = db.transaction(['FILE_DATA'], 'readwrite'), store = tx.objectStore('FILE_DATA');
    const get = store.get('/save/save.db');
    get.onsuccess = () => {
      const entry = get.result;
      if (!entry) return reject(new Error('no /save/save.db in IndexedDB'));
      entry.contents = new TextEncoder().encode('this is not a database '.repeat(200));
      entry.timestamp = new Date();
      store.put(entry, '/save/save.db');
    };
    tx.oncomplete = () => { db.close(); resolve(true); };
    tx.onerror = () => reject(tx.error);
  };
})`;

async function main() {
  const requests = [];
  const srv = await start({ root, port: 0, quiet: true, onRequest: (m, url) => requests.push(url) });
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    await page.init();
    await page.emulatePhone(360, 640, 2);

    // Load and draw.
    await page.goto(srv.url);
    await loaded(page);
    await sleep(3000);
    check('the page loads and draws its first frame without errors', page.errors.length === 0, page.errors.join(' | '));
    const shot = await notBlank(page, 'web_menu.png');
    check('a screenshot after a few seconds is not blank', shot.ok, shot.detail);
    let s = await state(page);
    check('a phone starts at quality level 1', s.qualityLevel === 1, `level ${s.qualityLevel}`);

    // Touch: tap the play button, then steer with a finger.
    const play = await buttonCentre(page, 'PlayButton');
    if (check('the main menu offers the play button', !!play)) {
      await page.tap(play.x, play.y);
      await page.waitFor('Module.game.state().phase === "GAME"', 15000, 'the run to start');
      await sleep(1500);
      const box = await canvasBox(page);
      const cx = box.x + box.w / 2, cy = box.y + box.h * 0.7;
      const x0 = (await state(page)).runners[0].xPos;
      await page.drag(cx, cy, cx + box.w * 0.3, cy);
      const x1 = await xPosPast(page, x0 + 0.3, 1);
      await page.drag(cx, cy, cx - box.w * 0.3, cy);
      const x2 = await xPosPast(page, x1 - 0.3, -1);
      check('a finger drag moves the runner sideways, each way', x1 - x0 > 0.3 && x1 - x2 > 0.3,
            `xPos ${x0.toFixed(2)} → ${x1.toFixed(2)} (drag right) → ${x2.toFixed(2)} (drag left)`);
      await page.screenshot(path.join(screens, 'web_run.png'));

      // The page goes out of sight (another tab, the phone locked): paused, silent, saves written.
      const hide = (hidden) => page.evaluate(`(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => ${hidden} ? 'hidden' : 'visible' });
        document.dispatchEvent(new Event('visibilitychange'));
        return true;
      })()`);
      const sound = () => page.evaluate('typeof AL !== "undefined" && AL.contexts ? Object.values(AL.contexts).map((c) => c.audioCtx.state) : []');
      const syncs = (await page.evaluate('Module.saves.status()')).syncs;
      await hide(true);
      await sleep(500);
      const hidden = await state(page), hiddenSound = await sound(), hiddenSyncs = (await page.evaluate('Module.saves.status()')).syncs;
      await hide(false);
      await sleep(500);
      const shown = await state(page), shownSound = await sound();
      check('a hidden page is paused and silent and writes its saves, and plays on when shown again',
            hidden.paused && !shown.paused && hiddenSound.length > 0 && hiddenSound.every((st) => st === 'suspended') &&
            shownSound.every((st) => st === 'running') && hiddenSyncs > syncs,
            `paused ${hidden.paused} → ${shown.paused}; sound ${hiddenSound} → ${shownSound}; syncs ${syncs} → ${hiddenSyncs}`);
    }

    // Saves: the bot wins the first level (on a small screen, so a software GPU keeps up), then the
    // page is loaded again.
    await page.emulatePhone(180, 320, 1);
    await page.goto(srv.url + '?autoplay');
    await loaded(page);
    await page.waitFor('(() => { const s = Module.game.state().saved; return s.Coins > 0 && s.Level >= 2; })()', 240000, 'the bot to win a level');
    await savesSettled(page);
    const before = (await state(page)).saved;
    const asked = (await page.evaluate('Module.saves.status()')).persistAsked;
    check('after the first level won the page asks the browser to keep its storage', asked);
    await page.emulatePhone(360, 640, 2);
    await page.goto(srv.url);
    await loaded(page);
    const after = (await state(page)).saved;
    check('after a reload the saved level and coins are still there', after.Level === before.Level && after.Coins === before.Coins,
          `before: level ${before.Level}, ${before.Coins} coins; after: level ${after.Level}, ${after.Coins} coins`);
    const noisy = page.console.filter((c) => c.type === 'warning' || c.type === 'error');
    check('no console warnings or errors through the menu and a level played', noisy.length === 0 && page.errors.length === 0,
          noisy.map((c) => c.text).concat(page.errors).join(' | ').slice(0, 600));

    // A damaged save file in the browser storage: kept aside, never overwritten, defaults used.
    await savesSettled(page);
    await page.goto(srv.url + 'not-the-game');
    await sleep(500);
    await page.evaluate(CORRUPT_SAVE);
    page.errors.length = 0;  // the helper page was a 404 on purpose
    await page.goto(srv.url);
    await loaded(page);
    s = await state(page);
    await savesSettled(page);
    await page.goto(srv.url);
    await loaded(page);
    const kept = await page.evaluate('FS.readdir("/save").filter((f) => f.startsWith("save.db.corrupt-"))');
    check('a corrupt save file is kept aside and the game starts from defaults', s.saved.Level === undefined && s.saved.Coins === undefined && kept.length === 1,
          `saved keys after: ${JSON.stringify(s.saved)}; kept: ${kept.join(', ')}`);

    const early = requests.filter((u) => u.includes(FONT)).length;
    // Japanese on a desktop browser: the CJK font arrives when the first Japanese text is drawn.
    const desk = await browser.newPage();
    await desk.init();
    await desk.goto(srv.url + '?lang=JA');
    await loaded(desk);
    let fontLoaded = false;
    for (let i = 0; i < 150 && !fontLoaded; ++i) {
      fontLoaded = desk.console.some((c) => c.text.includes('CJK font loaded'));
      if (!fontLoaded) await sleep(200);
    }
    await sleep(1500);
    const ja = await notBlank(desk, 'web_menu_ja.png');
    check('the CJK font is fetched only once Japanese is chosen, and the page still draws', early === 0 && fontLoaded && ja.ok,
          `font requests before: ${early}; loaded for JA: ${fontLoaded}; ${ja.detail}`);
    const ds = await state(desk);
    check('a desktop browser keeps quality level 2', ds.qualityLevel === 2, `level ${ds.qualityLevel}`);
    // The mouse is a finger on a desktop browser: a click plays, a drag steers.
    const deskPlay = await buttonCentre(desk, 'PlayButton');
    if (check('the desktop page offers the play button', !!deskPlay)) {
      await desk.mouseDrag(deskPlay.x, deskPlay.y, deskPlay.x, deskPlay.y, 1, 60);
      await desk.waitFor('Module.game.state().phase === "GAME"', 15000, 'the run to start');
      await sleep(1500);
      const box = await canvasBox(desk);
      const cx = box.x + box.w / 2, cy = box.y + box.h * 0.7;
      const m0 = (await state(desk)).runners[0].xPos;
      await desk.mouseDrag(cx, cy, cx + box.w * 0.3, cy);
      const m1 = await xPosPast(desk, m0 + 0.3, 1);
      check('a mouse drag steers on a desktop browser', m1 - m0 > 0.3, `xPos ${m0.toFixed(2)} → ${m1.toFixed(2)}`);
    }
    check('no page reported an error', page.errors.length === 0 && desk.errors.length === 0, [...page.errors, ...desk.errors].join(' | '));
  } catch (e) {
    check('the browser check ran to the end', false, e.message);
  } finally {
    await browser.close();
    srv.server.close();
  }
  process.exit(finish());
}

main();
