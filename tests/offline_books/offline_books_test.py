"""A book package recorded by the demo server opens in the browser layer
without the server: unpacked at another path, opened with a user id the
recording never saw. Pages never recorded, and empty or damaged package
folders, give WebKit's error page instead of a hang."""

import json
import os
import queue
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SERVER = os.path.join(SOURCE, "tools", "demo-server", "server.py")
RECORDER = os.environ.get("BOOK_RECORDER", os.path.join(SOURCE, "build", "bin", "book-recorder"))
OPENER = os.environ.get("BOOK_OPENER", os.path.join(SOURCE, "build", "bin", "book_opener"))
SCREENSHOTS = os.environ.get("SCREENSHOTS")
WAIT = 180  # seconds: only a guard against a hang
# How long the recorder waits for a page that never reports.
REPORT_WINDOW = 60

# Run in the page: what it shows, reported through its title.
REPORT_START_PAGE = """(function () {
  var cover = document.getElementById("cover");
  function report() {
    if (!cover.complete) { setTimeout(report, 50); return; }
    document.title = "report " + JSON.stringify({
      heading: document.querySelector("h2").textContent,
      coverWidth: cover.naturalWidth,
      bridgeScript: typeof callClient,
      style: getComputedStyle(document.body).backgroundColor,
      controlled: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
      query: location.search});
  }
  report();
})();"""
REPORT_TEXT = ('document.title = "report " + JSON.stringify({heading: '
               '(document.querySelector("h2") || {}).textContent || "", '
               'text: document.body ? document.body.innerText : ""});')


class Opener:
    """The book_opener program: a browser of our layer on a cache folder."""

    def __init__(self, cache_folder):
        self.process = subprocess.Popen([OPENER, "--cache-path", cache_folder],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, encoding="utf-8")
        self.events = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.events.put(line.rstrip("\n"))
        self.events.put(None)

    def send(self, command):
        self.process.stdin.write(command.replace("\n", " ") + "\n")
        self.process.stdin.flush()

    def expect(self, prefix):
        """The first event starting with prefix; fails on a hang."""
        deadline = time.monotonic() + WAIT
        seen = []
        while True:
            try:
                event = self.events.get(timeout=max(deadline - time.monotonic(), 0.01))
            except queue.Empty:
                raise AssertionError(f"no '{prefix}' within {WAIT} s; seen: {seen}")
            if event is None:
                raise AssertionError(f"book_opener ended before '{prefix}'; seen: {seen}")
            seen.append(event)
            if event.startswith(prefix):
                return event

    def report(self, script):
        self.send("run " + script)
        return json.loads(self.expect("title report ")[len("title report "):])

    def expect_error_page(self, address):
        """WebKit's error page for address: the failed load, then its error
        page, which shows the failure's text."""
        failed = self.expect("load-error ")
        code, failed_address, text = failed[len("load-error "):].split(" ", 2)
        if failed_address != address:
            raise AssertionError(f"{failed} is not for {address}")
        self.expect("load-end 0 " + address)
        shown = self.report(REPORT_TEXT)
        if text not in shown["text"] or shown["heading"]:
            raise AssertionError(f"the page shown for {address} is not the error page: {shown}")

    def close(self):
        self.send("quit")
        self.process.stdin.close()
        self.process.wait(WAIT)
        self.process.stdout.close()


def unpack(archive, folder):
    os.makedirs(folder)
    subprocess.run(["7z", "x", "-y", "-o" + folder, archive], check=True,
                   stdout=subprocess.DEVNULL)


@unittest.skipUnless(os.access(RECORDER, os.X_OK) and os.access(OPENER, os.X_OK),
                     "the book recorder and book_opener are not built")
class OfflineBookTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="velquin-offline-")
        cls.package_cache = os.path.join(cls.root, "package cache")
        cls.first_log, port = cls.serve(0, cls.fetch_package_twice_at_once)
        # A later run of the server at the same address serves what was kept.
        cls.second_log, _ = cls.serve(port, cls.fetch_package_again)
        # From here on no server runs.

    @classmethod
    def serve(cls, port, work):
        """Runs a demo server on port (0: any) for work; its log and port."""
        server = subprocess.Popen(
            [sys.executable, SERVER, "--http-port", str(port), "--push-port", "0", "--quiet",
             "--book-recorder", RECORDER, "--package-cache", cls.package_cache],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            for line in server.stdout:
                if line.decode().startswith("http-port"):
                    port = int(line.decode().split()[1])
                    cls.base = f"http://127.0.0.1:{port}"
                if line.strip() == b"ready":
                    break
            work()
        finally:
            server.terminate()
            server.wait(WAIT)
            log = server.stderr.read().decode("utf-8", errors="replace")
            server.stdout.close()
            server.stderr.close()
        return log, port

    @classmethod
    def fetch_package_twice_at_once(cls):
        with urllib.request.urlopen(
                cls.base + "/prepare/tarskmanager!getUpdateUrl.action?bookName=by03",
                timeout=WAIT) as reply:
            cls.address = reply.read().decode().strip()
        replies = [None, None]

        def fetch(i):
            with urllib.request.urlopen(cls.address, timeout=WAIT + 30) as reply:
                replies[i] = reply.read()
        fetchers = [threading.Thread(target=fetch, args=(i,)) for i in range(2)]
        for fetcher in fetchers:
            fetcher.start()
        for fetcher in fetchers:
            fetcher.join()
        cls.packages = replies
        cls.archive = os.path.join(cls.root, "by03.7z")
        with open(cls.archive, "wb") as f:
            f.write(replies[0] or b"")

    @classmethod
    def fetch_package_again(cls):
        with urllib.request.urlopen(cls.address, timeout=WAIT) as reply:
            cls.packages.append(reply.read())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def open_in(self, folder):
        opener = Opener(folder)
        self.addCleanup(opener.close)
        return opener

    def test_package_is_recorded_once_and_kept(self):
        self.assertEqual(self.first_log.count("recording by03"), 1, self.first_log)
        self.assertNotIn("recording", self.second_log)
        self.assertTrue(self.packages[0].startswith(b"7z\xbc\xaf\x27\x1c"))
        self.assertEqual(self.packages, [self.packages[0]] * 3)
        kept = [name for _, _, names in os.walk(self.package_cache) for name in names]
        self.assertEqual(len(kept), 1, kept)
        self.assertTrue(kept[0].startswith("by03-") and kept[0].endswith(".7z"), kept)

    def test_recorded_book_opens_offline_for_another_user(self):
        folder = os.path.join(self.root, "程序 文件夹 (x86)", "MyCaChe", "book3")
        unpack(self.archive, folder)
        opener = self.open_in(folder)

        opener.send(f"open {self.base}/books/by03/index.html?id=73519&name=null")
        self.assertIn("/books/by03/index.html?id=73519", opener.expect("load-end 200 "))
        start = opener.report(REPORT_START_PAGE)
        self.assertEqual(start["heading"], "第一课")
        self.assertEqual(start["coverWidth"], 240)
        self.assertEqual(start["bridgeScript"], "function")
        self.assertEqual(start["style"], "rgb(255, 250, 240)")
        self.assertTrue(start["controlled"])
        self.assertEqual(start["query"], "?id=73519&name=null")
        if SCREENSHOTS:
            os.makedirs(SCREENSHOTS, exist_ok=True)
            opener.send("snapshot " + os.path.join(SCREENSHOTS, "offline-book.png"))
            self.assertEqual(opener.expect("snapshot"), "snapshot ok")

        opener.send('run document.querySelector("a[href=\'page2.html\']").click();')
        self.assertIn("/books/by03/page2.html", opener.expect("load-end 200 "))
        self.assertEqual(opener.report(REPORT_TEXT)["heading"], "第二课")

        never = f"{self.base}/books/by03/never.html?id=73519&name=null"
        opener.send("open " + never)
        opener.expect_error_page(never)

    def test_empty_or_damaged_package_folder_gives_the_error_page(self):
        empty = os.path.join(self.root, "empty", "book3")
        os.makedirs(empty)
        damaged = os.path.join(self.root, "damaged", "book3")
        unpack(self.archive, damaged)
        for parent, _, names in os.walk(os.path.join(damaged, "CacheStorage")):
            for name in names:
                with open(os.path.join(parent, name), "r+b") as f:
                    f.write(b"\xff" * 16)
        for folder in (empty, damaged):
            with self.subTest(folder=folder):
                opener = self.open_in(folder)
                start = f"{self.base}/books/by03/index.html?id=1&name=null"
                opener.send("open " + start)
                opener.expect_error_page(start)


@unittest.skipUnless(os.access(RECORDER, os.X_OK), "the book recorder is not built")
class RecorderFailureTest(unittest.TestCase):
    """The recorder ends with a clear reason when the page cannot be loaded or
    never reports, and refuses a wrong command line."""

    def record(self, *arguments):
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run([RECORDER, "--cache-path", folder] + list(arguments),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=WAIT + 30)
        return done.returncode, done.stderr.decode("utf-8", errors="replace")

    def test_failures_are_reported(self):
        with socket.socket() as unused:  # a port nobody listens on
            unused.bind(("127.0.0.1", 0))
            closed = f"http://127.0.0.1:{unused.getsockname()[1]}/books/by01/index.html?record=1"
        status, reason = self.record("--url", closed)
        self.assertEqual(status, 1)
        self.assertIn(f"loading {closed} failed", reason)

        # The report window runs from the browser's start, so it is long
        # enough for the page to load (and show its title) on a busy machine.
        silent = "data:text/html,<title>no report</title>"
        status, reason = self.record("--url", silent, "--timeout", str(REPORT_WINDOW))
        self.assertEqual(status, 1)
        self.assertIn('no report within %d s (the page\'s last title: "no report")' % REPORT_WINDOW,
                      reason)

        for wrong in (["--url"], ["--url", silent, "--timeout", "0"], ["--colour", "red"]):
            self.assertEqual(self.record(*wrong)[0], 2, wrong)


if __name__ == "__main__":
    unittest.main()
