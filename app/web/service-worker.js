// The game's service worker: it keeps this build for offline play. scripts/web writes the build's
// version (a hash of its files) and the list of files below, so that a new build is a new worker.
//
// - Installing fetches every file of the build into a cache of its version (the files the page has
//   already put there on its first visit are not fetched again); a file that fails fails the install,
//   and the worker before it stays in charge.
// - Once installed it takes over at once: a running page keeps the code it runs (its files are all in
//   memory), and its next load is wholly the new build. Activating drops the caches of other versions.
// - The build's files are served from the cache; the asset variant's package and the puzzle pictures
//   from what was fetched so far (the page puts them there as they arrive); anything else from the
//   network.
// Nothing here touches the saved game (localStorage and IndexedDB are the page's).
const VERSION = "@VERSION@";
const FILES = @FILES@;
// The asset variants' packages: a screen uses one; each is kept once fetched (or put here by the page).
const VARIANTS = @VARIANTS@;
const CACHE = "picturo-" + VERSION;
const PICTURES = "picturo-pictures-" + VERSION;
const scope = new URL(self.registration.scope);

function relative(url) {
  return url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      for (const file of FILES) {
        if (await cache.match(file)) continue;
        const response = await fetch(new Request(file, { cache: "no-cache" }));
        if (!response.ok) throw new Error(file + ": HTTP " + response.status);
        await cache.put(file, response);
      }
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys())
        if (name.startsWith("picturo-") && name !== CACHE && name !== PICTURES) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  let path = relative(url);
  if (path === null) return;
  if (path === "" && request.mode === "navigate") path = "index.html";
  if (FILES.includes(path)) {
    event.respondWith(
      caches.open(CACHE).then((cache) => cache.match(path)).then((hit) => hit || fetch(request)),
    );
  } else if (VARIANTS.includes(path) || path.startsWith("assets/images/")) {
    event.respondWith(
      caches.open(VARIANTS.includes(path) ? CACHE : PICTURES).then((cache) =>
        cache.match(path).then(
          (hit) =>
            hit ||
            fetch(request).then((response) => {
              if (response.ok) cache.put(path, response.clone());
              return response;
            }),
        ),
      ),
    );
  }
});
