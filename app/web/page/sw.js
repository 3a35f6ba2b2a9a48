// The service worker of the browser version: it keeps the game's files, so that a reload
// without a network plays, and answers with them before asking the network (a new build
// comes with a new list of files, which is fetched whole as soon as the browser notices it,
// and used from the next load on). Every answer it gives carries the cross-origin isolation
// the game's threads need, so a host that cannot send those headers still runs the game.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'dovrenna-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Each file checked with the server (the copy the page has just loaded is not fetched
    // again when it is still the server's), so an older build's copy is never kept.
    await cache.addAll(FILES.map((file) => new Request(file, {cache: 'no-cache'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('dovrenna-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

function isolated(response) {
  if (response.status === 0) return response;  // an opaque answer cannot be changed
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, {status: response.status, statusText: response.statusText,
                                      headers: headers});
}

async function answer(request) {
  const cache = await caches.open(CACHE);
  // The page is the same whatever its query says (?autoplay, ?trace ...).
  const kept = await cache.match(request, {ignoreSearch: request.mode === 'navigate'});
  if (kept) return isolated(kept);
  try {
    return isolated(await fetch(request));
  } catch (e) {
    return new Response('Dovrenna is offline and this file was not kept: ' + request.url,
                        {status: 503, headers: {'Content-Type': 'text/plain'}});
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});
