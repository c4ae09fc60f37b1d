#!/usr/bin/env node
// The browser game as a web app, on a phone (headless Chromium over its DevTools protocol, phone
// emulation, the bundle served by tools/web/serve.js on 127.0.0.1):
//   node tests/web/webapp_check.js --root <build>/web
// Each check starts on a phone of its own (a fresh browser context): the first visit moves at
// most 1.2 MB and leaves an installable app; a second visit online moves under 50 KB and one with
// the server gone still reaches the menu; without WebGL 2 the page says so within 10 s; without
// IndexedDB, or with its storage refused, the game plays from memory; with the network off the
// play button brings the offline pop-up, and back online the run starts; a host page around the
// game hears loading, gameplay and level events and runs a rewarded break during which the game
// is paused and silent, and which pays once; turned sideways, the whole screen steers.
'use strict';
const path = require('path');
const { Browser, sleep } = require('../../tools/web/cdp.js');
const { start } = require('../../tools/web/serve.js');
const { checker, state, loaded, tapUntil, savesSettled } = require('./helpers.js');

const args = process.argv.slice(2);
const arg = (name, fallback) => { const i = args.indexOf(name); return i >= 0 && args[i + 1] ? args[i + 1] : fallback; };
const root = arg('--root', null);
if (!root) {
  console.error('usage: webapp_check.js --root <build>/web');
  process.exit(2);
}
const { check, finish } = checker();
const FIRST_VISIT_BYTES = 1.2e6, REPEAT_VISIT_BYTES = 50e3;
const kb = (n) => `${(n / 1000).toFixed(1)} KB`;

let srv = null;
async function serve(port = 0) {
  srv = await start({ root, port, quiet: true, extra: { '/host.html': path.join(__dirname, 'host.html') } });
  return srv;
}

// Waits until the network has been quiet for `quietMs` (the server counts what it sent).
async function settled(quietMs = 1500, ms = 30000) {
  const until = Date.now() + ms;
  let last = -1, since = Date.now();
  while (Date.now() < until) {
    if (srv.sent.requests !== last) { last = srv.sent.requests; since = Date.now(); }
    else if (Date.now() - since >= quietMs) return;
    await sleep(200);
  }
}

async function phone(browser, init) {
  const page = await browser.newPage({ isolated: true });
  await page.init();
  await page.emulatePhone(360, 640, 2);
  if (init) await page.addInitScript(init);
  return page;
}

// The browser offers no survey, so its data package carries neither the survey file nor its keys.
function noSurveyKeys() {
  const fs = require('fs');
  const bundle = JSON.parse(fs.readFileSync(path.join(root, 'bundle.json'), 'utf8'));
  const data = fs.readFileSync(path.join(root, bundle.files['agesprint.data'])).toString('latin1');
  const keys = JSON.parse(fs.readFileSync(path.join(__dirname, '../../data/settings/survey.json'), 'utf8'));
  check('the browser bundle carries no survey key', !data.includes(keys.liveTokenKey) && !data.includes(keys.testTokenKey) &&
        !data.includes('TokenKey'));
}

// The browser's own context: a fresh profile, and no incognito one (those cannot install apps).
async function visits(browser) {
  const page = await browser.newPage();
  await page.init();
  await page.emulatePhone(360, 640, 2);
  srv.sent.bytes = 0;
  await page.goto(srv.url);
  await loaded(page);
  await page.waitFor('navigator.serviceWorker.controller !== null', 30000, 'the service worker to take the page');
  await settled();
  const first = srv.sent.bytes;
  check('the first visit moves at most 1.2 MB, the offline copy included', first <= FIRST_VISIT_BYTES,
        `${kb(first)} in ${srv.sent.requests} requests`);
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
  check('the browser finds the app installable', installabilityErrors.length === 0,
        installabilityErrors.map((e) => e.errorId).join(', ') || 'no errors');

  srv.sent.bytes = 0;
  await page.goto(srv.url);
  await loaded(page);
  await settled();
  const again = srv.sent.bytes;
  check('a second visit online moves under 50 KB', again < REPEAT_VISIT_BYTES, kb(again));

  // No server at all: the service worker's copy starts the game.
  const port = srv.port;
  await page.send('Page.navigate', { url: 'about:blank' });
  const closed = new Promise((r) => srv.server.close(r));
  srv.server.closeAllConnections();
  await closed;
  const offline = await browser.newPage({ context: page.contextId });  // the same phone: a new tab
  await offline.init();
  await offline.goto(`http://127.0.0.1:${port}/`);
  let reached = false, detail = '';
  try {
    await loaded(offline, 60000);
    await offline.waitFor('Module.game.state().phase === "MAIN_MENU" && Module.game.button("PlayButton")', 30000, 'the menu');
    reached = true;
  } catch (e) {
    detail = e.message;
  }
  check('a second visit without a connection reaches the main menu', reached, detail);
  await serve(port);
  await offline.close();
  await page.close();
}

async function noWebGL(browser) {
  const page = await phone(browser, `HTMLCanvasElement.prototype.getContext = (function (get) {
    return function (kind) { return /webgl2/.test(kind) ? null : get.apply(this, arguments); };
  })(HTMLCanvasElement.prototype.getContext);`);
  const t0 = Date.now();
  await page.goto(srv.url);
  let text = '';
  try {
    text = await page.waitFor('document.getElementById("loading").classList.contains("failed") && document.getElementById("status").textContent',
                              10000, 'the failure message');
  } catch (e) { /* checked below */ }
  check('without WebGL 2 the page names WebGL and what to do within 10 s', /WebGL/.test(text) && /browser/.test(text),
        `${((Date.now() - t0) / 1000).toFixed(1)} s: "${text}"`);
  await page.close();
}

async function noStorage(browser) {
  const cases = [
    ['no IndexedDB', `Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined });`],
    ['storage refused', `IDBFactory.prototype.open = function () { throw new DOMException('The user denied permission to access the database.', 'UnknownError'); };`],
  ];
  for (const [name, script] of cases) {
    const page = await phone(browser, script);
    await page.goto(srv.url);
    let s = null, saves = null;
    try {
      await loaded(page, 60000);
      await page.waitFor('Module.game.state().phase === "MAIN_MENU" && Module.game.button("PlayButton")', 30000, 'the menu');
      s = await state(page);
      saves = await page.evaluate('Module.saves.status()');
    } catch (e) { /* checked below */ }
    check(`${name}: the menu comes up with the progress in memory, and the page says why`,
          s && s.storage.inMemory && saves && !saves.kept && saves.reason.length > 0,
          s ? `storage ${JSON.stringify(s.storage)}, reason "${saves.reason}"` : 'no menu');
    check(`${name}: the menu's notice tells the player progress is not kept`,
          s && s.storage.trouble === 'refused' && s.storage.notice === 'Save.Refused',
          s ? `storage ${JSON.stringify(s.storage)}` : 'no menu');
    await page.close();
  }
}

async function offlinePopUp(browser) {
  const page = await phone(browser);
  await page.goto(srv.url);
  await loaded(page);
  await sleep(2000);
  // One game played: from then on an offline phone is stopped at the play button.
  await tapUntil(page, 'PlayButton', 'Module.game.state().phase === "GAME"', 'the run to start');
  await savesSettled(page);
  await page.goto(srv.url);
  await loaded(page);
  await page.setOffline(true);
  await page.waitFor('Module.game.state().device.online === false', 5000, 'the game to see the network gone');
  try {
    await tapUntil(page, 'PlayButton', '(() => { const s = Module.game.state(); return s.device.offlinePopUp || s.phase !== "MAIN_MENU"; })()', 'an answer to play');
  } catch (e) { /* checked below */ }
  await sleep(500);
  const off = await state(page);
  check('with the network off, the play button brings the offline pop-up instead of a run',
        off.device.offlinePopUp && off.phase === 'MAIN_MENU', `pop-up ${off.device.offlinePopUp}, phase ${off.phase}`);
  await page.setOffline(false);
  await page.waitFor('Module.game.state().device.online === true', 5000, 'the game to see the network back');
  let played = true;
  try {
    await tapUntil(page, 'TryAgainButton', '!Module.game.state().device.offlinePopUp', 'the pop-up to close');
    await tapUntil(page, 'PlayButton', 'Module.game.state().phase === "GAME"', 'the run to start');
  } catch (e) {
    played = false;
  }
  check('back online, try again closes the pop-up and play starts the run', played);
  await page.close();
}

// Turned sideways: the game is a portrait column, a finger on the bar beside it steers, and a
// hint to turn the phone shows the first time only.
async function landscape(browser) {
  const page = await browser.newPage({ isolated: true });
  await page.init();
  await page.emulatePhone(640, 360, 2);
  await page.goto(`${srv.url}?quality=0`);
  await loaded(page);
  check('?quality=N is the quality level in force', (await state(page)).qualityLevel === 0);
  const hint = () => page.evaluate('!document.getElementById("rotate").hidden');
  // It shows for three seconds from the page's start; the page notes that it did.
  const firstHint = await page.evaluate('!document.getElementById("rotate").hidden || localStorage.getItem("agesprint.rotateHintShown") === "1"');
  await tapUntil(page, 'PlayButton', 'Module.game.state().phase === "GAME"', 'the run to start');
  await sleep(1500);
  const box = await page.evaluate('(() => { const b = document.getElementById("canvas").getBoundingClientRect(); return { left: b.left, width: b.width }; })()');
  const x0 = (await state(page)).runners[0].xPos;
  const barX = box.left / 2;  // the middle of the left bar, outside the canvas
  await page.drag(barX, 250, barX + box.width * 0.3, 250);
  await sleep(1000);
  const x1 = (await state(page)).runners[0].xPos;
  check('in landscape a drag on the bar beside the game steers the runner', box.left > 100 && x1 - x0 > 0.3,
        `column ${Math.round(box.width)} px from x ${Math.round(box.left)}; xPos ${x0.toFixed(2)} → ${x1.toFixed(2)}`);
  await page.goto(srv.url);
  await loaded(page);
  check('the rotate hint shows once, not on the next visit', firstHint && !(await hint()));
  await page.close();
}

async function hostPage(browser) {
  const page = await browser.newPage({ isolated: true });
  await page.init();
  await page.emulatePhone(180, 320, 1);  // small, so a software GPU plays at speed
  const game = 'document.getElementById("game").contentWindow';
  const log = () => page.evaluate('window.hostLog.map((e) => e.event)');
  await page.goto(`${srv.url}host.html?level=5`);
  await loaded(page, 120000, game);
  await page.waitFor('window.hostLog.some((e) => e.event === "loadingFinished")', 30000, 'loading finished');
  await page.waitFor(`${game}.Module.game.button("UpgradeTIMEButton")`, 30000, 'the upgrade offers');
  const before = await state(page, game);

  // A rewarded video for an upgrade: the host runs it; the game waits paused and silent.
  await tapUntil(page, 'UpgradeTIMEButton', 'window.hostLog.some((e) => e.event === "rewardedStart")', 'the break', game);
  await sleep(800);
  const during = await state(page, game);
  const sound = await page.evaluate(`${game}.Module.sound.states()`);
  await page.waitFor('window.hostLog.some((e) => e.event === "rewardedEnd")', 10000, 'the end of the break');
  await sleep(1500);
  const after = await state(page, game);
  await sleep(1500);
  const later = await state(page, game);
  check('the host runs the rewarded break while the game is paused and silent',
        during.advertBreak && during.paused && during.muted && sound.every((s) => s !== 'running') && !after.paused,
        `break ${during.advertBreak}, paused ${during.paused}, muted ${during.muted}, audio ${sound.join('/') || 'none yet'}`);
  check('the reward is paid once', after.upgrades.TIME === before.upgrades.TIME + 1 && later.upgrades.TIME === after.upgrades.TIME &&
        after.totalCoins === before.totalCoins, `TIME ${before.upgrades.TIME} → ${after.upgrades.TIME} → ${later.upgrades.TIME}`);

  // A run: gameplay starts and stops around it, with the level's start and end.
  await tapUntil(page, 'PlayButton', 'window.hostLog.some((e) => e.event === "gameplayStart")', 'the run', game);
  let ended = true;
  try {
    await page.waitFor('window.hostLog.some((e) => e.event === "levelEnd")', 180000, 'the level to end');
    await sleep(1000);
  } catch (e) {
    ended = false;
  }
  const events = await log();
  const levelStart = await page.evaluate('window.hostLog.find((e) => e.event === "levelStart")');
  const levelEnd = await page.evaluate('window.hostLog.find((e) => e.event === "levelEnd")');
  const order = events.filter((e) => /^(loadingFinished|gameplayStart|gameplayStop)$/.test(e));
  check('the host hears loading finished, then gameplay start and stop around the run',
        ended && order[0] === 'loadingFinished' && order[1] === 'gameplayStart' && order[2] === 'gameplayStop', order.join(' → '));
  check('the host hears the level start and end with its result',
        levelStart && levelStart.detail.level === 5 && levelEnd && levelEnd.detail.level === 5 && /^(won|lost)$/.test(levelEnd.detail.result),
        `${JSON.stringify(levelStart && levelStart.detail)} → ${JSON.stringify(levelEnd && levelEnd.detail)}`);
  await page.close();
}

async function main() {
  await serve();
  const browser = await Browser.launch();
  try {
    for (const run of [noSurveyKeys, visits, noWebGL, noStorage, offlinePopUp, landscape, hostPage]) {
      try {
        await run(browser);
      } catch (e) {
        check(`${run.name} ran to the end`, false, e.message);
      }
    }
  } finally {
    await browser.close();
    srv.server.close();
  }
  process.exit(finish());
}

main();
