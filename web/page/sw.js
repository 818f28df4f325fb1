// The service worker that keeps the page for offline play: at install it
// stores every file of this version in a cache named for it, answers the
// page's requests from there, and at activate deletes the caches of other
// versions. page.js registers it from dist only (as sw.js?v=VERSION), where
// every file but index.html is asked for by its versioned address.
//
// dist.cmake writes the version and the files below, each by the address the
// page asks for it by (FILE?v=VERSION): a request is matched with its query,
// so a file of one version never answers for another's, and a page of the
// new version that finds the old cache still there fetches its own files.
const VERSION = '';
const FILES = [];
const CACHE = `bricks-${VERSION}`;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

// The new version takes over the open pages at once: their files are versioned,
// so an old page still open keeps what it has loaded.
self.addEventListener('activate', event => {
  const old = name => name.startsWith('bricks-') && name !== CACHE;
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(old).map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page itself from the network when there is one, so that a new version
// is seen at once, else as stored; its other files from the cache first.
// ignoreVary: the host varies its answers by Accept-Encoding, which the
// stored request and the page's carry alike, or not at all.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const stored = name => caches.open(CACHE).then(cache => cache.match(name, { ignoreVary: true }));
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() => stored('index.html').then(page => page ?? Response.error())));
  } else {
    event.respondWith(stored(request).then(found => found ?? fetch(request)));
  }
});
