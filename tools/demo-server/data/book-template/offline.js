// Makes the book readable without a network: the book's service worker
// (sw.js, scoped to the book's folder) keeps every file of the book in Cache
// Storage. A page opened with "record" in its query reports through its title
// when the worker is active and the cache complete ("offline-ready"), or why
// not ("offline-failed: ..."); the recorder of the book's package waits for it.
(function () {
  var recording = /[?&]record(=|&|$)/.test(location.search);
  function report(text) {
    if (recording) document.title = text;
  }
  if (!("serviceWorker" in navigator) || !self.caches) {
    report("offline-failed: no service workers here");
    return;
  }
  navigator.serviceWorker.register("sw.js").then(function (registration) {
    var worker = registration.installing || registration.waiting;
    if (worker) {
      worker.addEventListener("statechange", function () {
        if (worker.state === "redundant") report("offline-failed: the worker did not install");
      });
    }
    return navigator.serviceWorker.ready;
  }).then(function () {
    return caches.open(BOOK_CACHE);
  }).then(function (cache) {
    return Promise.all(BOOK_FILES.map(function (file) { return cache.match(file); }));
  }).then(function (stored) {
    var missing = BOOK_FILES.filter(function (file, i) { return !stored[i]; });
    report(missing.length ? "offline-failed: not stored: " + missing.join(" ") : "offline-ready");
  }, function (error) {
    report("offline-failed: " + error);
  });
})();
