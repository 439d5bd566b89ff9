// The service worker of the built app: it precaches every file of the build (the list and
// the build's version are written in by the build), answers from that cache first, and drops
// the caches of older builds when a new one takes over. A visited app therefore opens offline.
const VERSION = self.__BUILD_VERSION__;
const PRECACHE = self.__PRECACHE__;
const CACHE = `corvane-web-${VERSION}`;

// The files under assets/ carry a hash of their contents in their names, so a copy the page
// has just fetched is the right one: it is taken from the browser's cache rather than fetched a
// second time. The other few files (index.html, the manifest, the icons) keep their names from
// build to build: they are asked again with the browser's copy as a condition, so that an
// unchanged one does not come again and a changed one is never stale.
function precacheRequest(path) {
  return new Request(path, { cache: path.startsWith('./assets/') ? 'force-cache' : 'no-cache' });
}

// The page that registered this worker was loaded under its own address (a link, with its
// query), and the browser keeps that answer under that address: it is the app's one
// index.html. Asked again from there with the browser's copy as a condition, it does not come
// a second time. False when no such page is open or its answer is not the page.
async function precacheOpenPage(cache) {
  const scope = new URL(self.registration.scope);
  const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  for (const page of pages) {
    const url = new URL(page.url);
    if (url.origin !== scope.origin || (url.pathname !== scope.pathname && url.pathname !== `${scope.pathname}index.html`)) continue;
    url.hash = '';
    const response = await fetch(new Request(url.href, { cache: 'no-cache' })).catch(() => null);
    if (!response?.ok || !(response.headers.get('content-type') ?? '').startsWith('text/html')) continue;
    await cache.put('./index.html', response);
    return true;
  }
  return false;
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      const havePage = await precacheOpenPage(cache);
      await cache.addAll(PRECACHE.filter((path) => !(havePage && path === './index.html')).map(precacheRequest));
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('corvane-web-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      // A page of the app (any query: ?view=timer&rank=...) is the one index.html.
      if (request.mode === 'navigate') {
        const page = await cache.match('./index.html');
        if (page) return page;
      }
      const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
      if (hit) return hit;
      return fetch(request);
    })(),
  );
});
