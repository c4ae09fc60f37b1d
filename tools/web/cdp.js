// Headless Chromium driven over its DevTools protocol, for the browser checks and the start-up
// figures. The protocol runs over a pipe (--remote-debugging-pipe), so no debugging port is
// opened; pages are served from 127.0.0.1. WebGL 2 comes from SwiftShader, the software GPU.
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function findChromium() {
  if (process.env.AGESPRINT_CHROMIUM) return process.env.AGESPRINT_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v "$0"', name], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  return null;
}

class Browser {
  static async launch({ width = 540, height = 960 } = {}) {
    const exe = findChromium();
    if (!exe) throw new Error('Chromium not found (install the chromium package, or set AGESPRINT_CHROMIUM)');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'agesprint-chromium-'));
    const args = [
      '--headless', '--remote-debugging-pipe', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
      '--no-first-run', '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-quic', '--disable-extensions', '--mute-audio', '--autoplay-policy=no-user-gesture-required',
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', 'about:blank'
    ];
    // Chromium refuses to start its sandbox as root; only then it runs without one.
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(exe, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const b = new Browser(child, profile);
    child.stderr.on('data', (d) => { b.stderr += d.toString(); if (b.stderr.length > 20000) b.stderr = b.stderr.slice(-10000); });
    await b.send('Browser.getVersion');
    return b;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.stderr = '';
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.closed = false;
    let buffer = '';
    child.stdio[4].on('data', (chunk) => {
      buffer += chunk.toString();
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        const msg = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        this.dispatch(msg);
      }
    });
    child.on('exit', () => {
      this.closed = true;
      for (const { reject } of this.pending.values()) reject(new Error('Chromium exited\n' + this.stderr.slice(-2000)));
      this.pending.clear();
    });
  }

  dispatch(msg) {
    if (msg.id && this.pending.has(msg.id)) {
      const { resolve, reject, method } = this.pending.get(msg.id);
      this.pending.delete(msg.id);
      if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
      else resolve(msg.result);
      return;
    }
    for (const l of this.listeners) l(msg);
  }

  send(method, params = {}, sessionId, timeoutMs = 60000) {
    if (this.closed) return Promise.reject(new Error('Chromium has exited'));
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer in ${timeoutMs} ms`));
      }, timeoutMs);
      this.pending.set(id, { method, resolve: (r) => { clearTimeout(timer); resolve(r); }, reject: (e) => { clearTimeout(timer); reject(e); } });
      this.child.stdio[3].write(JSON.stringify(msg) + '\0');
    });
  }

  on(fn) { this.listeners.push(fn); }

  // A page; `isolated` gives it a browser context of its own (its own storage, caches and
  // service workers), as a first visit on another phone would have; `context` opens another tab
  // in a page's context (page.contextId).
  async newPage({ isolated = false, context = null } = {}) {
    const params = { url: 'about:blank' };
    if (isolated) params.browserContextId = (await this.send('Target.createBrowserContext', { disposeOnDetach: true })).browserContextId;
    else if (context) params.browserContextId = context;
    const { targetId } = await this.send('Target.createTarget', params);
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    page.contextId = params.browserContextId || null;
    page.targetId = targetId;
    return page;
  }

  async close() {
    if (!this.closed) {
      try { await this.send('Browser.close', {}, undefined, 5000); } catch (e) { /* already gone */ }
      await new Promise((r) => { if (this.closed) r(); else { this.child.once('exit', r); setTimeout(() => { this.child.kill('SIGKILL'); r(); }, 5000); } });
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.console = [];    // { type, text }
    this.errors = [];     // uncaught exceptions and console errors
    browser.on((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === 'Runtime.consoleAPICalled') {
        const text = msg.params.args.map((a) => a.value !== undefined ? String(a.value) : (a.description || '')).join(' ');
        this.console.push({ type: msg.params.type, text });
        if (msg.params.type === 'error') this.errors.push(text);
      } else if (msg.method === 'Runtime.exceptionThrown') {
        const d = msg.params.exceptionDetails;
        this.errors.push((d.exception && d.exception.description) || d.text);
      } else if (msg.method === 'Log.entryAdded' && msg.params.entry.level === 'error') {
        this.errors.push(`${msg.params.entry.text} ${msg.params.entry.url || ''}`.trim());
      }
    });
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  async init() {
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Log.enable');
  }

  // A phone: portrait viewport at devicePixelRatio 2, touch events, a phone's user agent.
  async emulatePhone(width = 360, height = 640, scale = 2) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: true });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await this.send('Emulation.setUserAgentOverride', {
      userAgent: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36'
    });
  }

  async goto(url) {
    await this.send('Page.navigate', { url });
  }

  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
    if (this.contextId) await this.browser.send('Target.disposeBrowserContext', { browserContextId: this.contextId }).catch(() => {});
  }

  // Runs before any script of every document this page loads (to take a browser feature away).
  async addInitScript(source) {
    await this.send('Page.addScriptToEvaluateOnNewDocument', { source });
  }

  // The network as the page sees it: navigator.onLine and its events follow.
  async setOffline(offline) {
    await this.send('Network.enable');
    await this.send('Network.emulateNetworkConditions', { offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text}`);
    return r.result.value;
  }

  async waitFor(expression, timeoutMs, what) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      let v = null;
      try { v = await this.evaluate(expression); } catch (e) { v = null; }
      if (v) return v;
      if (Date.now() > until) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what || expression}`);
      await sleep(200);
    }
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
    return Buffer.from(data, 'base64');
  }

  // A one-finger drag in CSS pixels, as a phone's touch screen reports it.
  async drag(x0, y0, x1, y1, steps = 12, stepMs = 30) {
    const point = (x, y) => [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(x0, y0) });
    for (let i = 1; i <= steps; ++i) {
      await sleep(stepMs);
      const t = i / steps;
      await this.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t) });
    }
    await sleep(stepMs);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // The same with the left mouse button, as on a desktop browser.
  async mouseDrag(x0, y0, x1, y1, steps = 12, stepMs = 30) {
    const ev = (type, x, y, buttons) => this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons, clickCount: 1 });
    await ev('mousePressed', x0, y0, 1);
    for (let i = 1; i <= steps; ++i) {
      await sleep(stepMs);
      const t = i / steps;
      await ev('mouseMoved', x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 1);
    }
    await sleep(stepMs);
    await ev('mouseReleased', x1, y1, 0);
  }

  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await sleep(80);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
}

function sleep(ms) { return new Promise((r) => setTimeout(r, ms)); }

module.exports = { Browser, sleep, findChromium };
