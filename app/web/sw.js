// The game's service worker: a start without a connection, and repeat visits that move almost
// nothing. The build writes this version's files into PRECACHE (every file the game needs to
// reach its menu; content-hashed names never change their contents) and fetches the rest (the
// CJK font) on first use, keeping it too. The page itself is asked of the network first, so a
// new version is picked up on the next start; without an answer the kept copy starts the game.
// The previous version's files stay until the one after, so a game still running on them (it
// may yet fetch its CJK font) never breaks.
'use strict';
const VERSION = '__VERSION__';
const PRECACHE = __PRECACHE__;
const HASHED = __HASHED__;
const CACHE = 'agesprint-' + VERSION;
const PAGE = new URL('./', self.registration.scope).href;
const PAGE_WAIT_MS = 4000;  // a network slower than this to give the page counts as none

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page fresh from the server, the hashed files from wherever they are already.
    await cache.addAll(PRECACHE.map((url) => new Request(url, { cache: url === './' ? 'no-cache' : 'default' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const ours = (await caches.keys()).filter((k) => k.startsWith('agesprint-') && k !== CACHE);
    await Promise.all(ours.slice(0, -1).map((k) => caches.delete(k)));
    await self.clients.claim();
  })());
});

async function page(request) {
  const cache = await caches.open(CACHE);
  const fromNetwork = fetch(request).then((response) => {
    if (response.ok) cache.put(PAGE, response.clone());
    return response;
  });
  fromNetwork.catch(() => undefined);  // answered below when it matters
  const late = new Promise((resolve) => setTimeout(resolve, PAGE_WAIT_MS));
  try {
    const first = await Promise.race([fromNetwork, late]);
    if (first) return first;
  } catch (e) { /* no network: the kept page below */ }
  const kept = await caches.match(PAGE);
  return kept || fromNetwork;
}

async function hashed(request) {
  const kept = await caches.match(request, { ignoreSearch: true });
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok) (await caches.open(CACHE)).put(request, response.clone());
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const path = url.origin + url.pathname;
  if (path === PAGE || path === PAGE + 'index.html') {
    event.respondWith(page(request));
  } else if (HASHED.test(url.pathname)) {
    event.respondWith(hashed(request));
  } else {
    event.respondWith(fetch(request).catch(async () => (await caches.match(request, { ignoreSearch: true })) || Response.error()));
  }
});
