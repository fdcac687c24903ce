// The book's service worker: at install it stores every file of the book, and
// it answers each request in its scope from there whatever the query (the
// client adds the user's id to the address), else from the network.
importScripts("offline-files.js");

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(BOOK_CACHE).then(function (cache) {
    return cache.addAll(BOOK_FILES);
  }));
});

self.addEventListener("fetch", function (event) {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(BOOK_CACHE).then(function (cache) {
    return cache.match(event.request, {ignoreSearch: true});
  }).then(function (stored) {
    return stored || fetch(event.request);
  }));
});
