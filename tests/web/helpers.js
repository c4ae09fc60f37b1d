// What the browser checks share: PASS/FAIL lines, the page's QA interface (Module.game), and
// taps on the game's buttons. `where` is the JavaScript expression of the game's window: 'window'
// for the game's own page, or its frame's window inside a host page.
'use strict';
const { sleep } = require('../../tools/web/cdp.js');

function checker() {
  const results = [];
  const check = (name, ok, detail) => {
    results.push(!!ok);
    console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ' — ' + detail : ''}`);
    return !!ok;
  };
  // The closing line ctest's runners read: "N passed, N failed".
  const finish = () => {
    const passed = results.filter(Boolean).length, failed = results.length - passed;
    console.log(`${passed} passed, ${failed} failed`);
    return failed ? 1 : 0;
  };
  return { check, finish };
}

const state = (page, where = 'window') => page.evaluate(`${where}.Module.game.state()`);

const loaded = (page, ms = 120000, where = 'window') =>
  page.waitFor(`(() => { const w = ${where}; return w && w.agesprintTimings && w.agesprintTimings.firstFrame > 0 && w.Module && w.Module.game; })()`,
               ms, 'the first frame');

// Where to touch a button, in page pixels: the game gives its rectangle in canvas pixels from the
// bottom-left; a host page's frame is taken to fill the page from its top-left.
async function buttonCentre(page, name, where = 'window') {
  return page.evaluate(`(() => {
    const w = ${where};
    const r = w.Module.game.button(${JSON.stringify(name)});
    if (!r) return null;
    const c = w.document.getElementById('canvas'), box = c.getBoundingClientRect();
    const sx = box.width / c.width, sy = box.height / c.height;
    return { x: box.left + (r.x + r.width / 2) * sx, y: box.top + (c.height - r.y - r.height / 2) * sy };
  })()`);
}

// Taps a button once it is up (within `ms`); false when it never came.
async function tapButton(page, name, ms = 15000, where = 'window') {
  const until = Date.now() + ms;
  for (;;) {
    const at = await buttonCentre(page, name, where);
    if (at) {
      await page.tap(at.x, at.y);
      return true;
    }
    if (Date.now() > until) return false;
    await sleep(200);
  }
}

// Taps a button until `condition` (an expression) holds: a tap that lands while the menu is still
// settling (its loading cover fading) is not taken, so a few tries are allowed.
async function tapUntil(page, name, condition, what, where = 'window', tries = 5) {
  for (let i = 0; i < tries; ++i) {
    if (!(await tapButton(page, name, 15000, where))) throw new Error(`no ${name} to tap`);
    try {
      return await page.waitFor(condition, 3000, what);
    } catch (e) { /* again */ }
  }
  return page.waitFor(condition, 1000, what);
}

async function savesSettled(page, where = 'window') {
  await page.waitFor(`(() => { const s = ${where}.Module.saves.status(); return s.ready && !s.pending; })()`, 20000,
                     'the saves to reach the browser storage');
}

module.exports = { checker, state, loaded, buttonCentre, tapButton, tapUntil, savesSettled };
