"""Book downloads end to end: the real program folder under Xvfb, real
pointer input, the demo server and the client's own aria2."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import books_support as books  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DIST = os.environ.get("VELQUIN_DIST_DIR", os.path.join(REPO, "build", "dist"))
SERVER = "http://127.0.0.1:18080"


def wait_for(condition, what, timeout=60.0):
    value = poll(condition, timeout)
    if not value:
        raise AssertionError("timed out waiting for " + what)
    return value


def poll(condition, timeout):
    """The condition's first true value within timeout seconds, else None."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


class BookClientCase(unittest.TestCase):
    """A program folder of its own, signed in automatically as the demo
    teacher, and the demo server."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="books-e2e-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.program = self.make_program_folder(os.path.join(self.work, "课件 by"))
        self.client = None
        self.server = subprocess.Popen(
            [sys.executable, os.path.join(REPO, "tools", "demo-server", "server.py"), "--quiet"],
            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        self.addCleanup(self.stop_process, self.server)
        wait_for(lambda: self.server.stdout.readline().strip() == "ready", "the demo server")

    def make_program_folder(self, folder):
        shutil.copytree(DIST, folder, symlinks=True)
        fields = ["teacher", "demo123", "true", "true", "1.0.0", "", "", ""]
        with open(os.path.join(folder, "userCfg.dat"), "wb") as f:
            f.write(b"".join(t.encode("utf-16-le").ljust(520, b"\0") for t in fields))
        return folder

    @staticmethod
    def stop_process(process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def admin(self, action):
        request = urllib.request.Request(SERVER + action, b"", method="POST")
        with urllib.request.urlopen(request, timeout=10) as reply:
            return reply.read()

    def send_packages_in(self, book, seconds):
        """Throttles the package downloads so that book's takes about this long."""
        request = urllib.request.Request(f"{SERVER}/packages/{book}.7z", method="HEAD")
        with urllib.request.urlopen(request, timeout=60) as reply:
            size = int(reply.headers["Content-Length"])
        self.admin(f"/admin/package-rate?bytesPerSecond={max(1, size // seconds)}")

    def start_client(self):
        self.client = subprocess.Popen([os.path.join(self.program, "Velquin.exe")], cwd=self.program,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop_process, self.client)
        window = wait_for(lambda: self.find_window("pMainUi"), "the main window")
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                  capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in geometry.split())
        self.origin = (int(values["X"]), int(values["Y"]))
        wait_for(self.aria2_answers, "the client's aria2")

    def aria2_answers(self):
        try:
            return books.aria2_call(self.program, "aria2.getVersion")
        except OSError:
            return None

    def close_client(self):
        """Closes the main window with its close button; the client then
        saves its list and shuts aria2 down."""
        for _ in range(3):
            self.click(books.CLOSE_BUTTON[0] + self.origin[0], books.CLOSE_BUTTON[1] + self.origin[1])
            if poll(lambda: self.client.poll() is not None, 30):
                return
        raise AssertionError("the client did not close")

    @staticmethod
    def find_window(title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    @staticmethod
    def click(x, y):
        # The pointer rests on the control before the press, as a hand's would.
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.3", "mousedown", "1",
                        "sleep", "0.1", "mouseup", "1"], check=True)

    def click_item(self, k, control):
        self.click(*books.grid_point(self.origin, k, control))

    def click_until(self, k, control, condition, what):
        """Clicks until the click shows: the grid takes its first layout a
        moment after the window appears, and now and then the window loses a
        click. Only for clicks whose effect the condition sees at once, so a
        second click never lands on what the first one uncovered."""
        for _ in range(5):
            self.click_item(k, control)
            value = poll(condition, 5)
            if value:
                return value
        raise AssertionError("no effect of the click: " + what)

    def item(self, k):
        listed = books.read_download_list(self.program)
        return listed["items"].get(f"download{k}", {}) if listed else {}

    def aria2_status(self, gid):
        try:
            return books.aria2_call(self.program, "aria2.tellStatus", gid,
                                    ["status", "connections"])
        except OSError:
            return {}

    def started_download(self, k):
        """The gid of item k once aria2 fetches it. (aria2 counts a package
        smaller than one piece as done only at its end.)"""
        gid = wait_for(lambda: self.item(k).get("state") == "Downloading" and
                       self.item(k)["gid"] != "error" and self.item(k)["gid"],
                       f"the download of book {k} to start")
        wait_for(lambda: self.aria2_status(gid).get("status") == "active",
                 f"aria2 fetching book {k}")
        return gid

    def downloaded_files(self):
        folder = os.path.join(self.program, "KJ_DowndLoads")
        return os.listdir(folder) if os.path.isdir(folder) else []

    def cache(self, *parts):
        return os.path.join(self.program, "MyCaChe", *parts)


class BookDownloadTest(BookClientCase):
    def test_download_pauses_resumes_and_unpacks_into_the_cache(self):
        self.send_packages_in("by01", 12)
        self.start_client()
        self.click_until(1, "download_idle", lambda: self.item(1).get("state"), "download 1")
        gid = self.started_download(1)

        # The button shows "暂停" while the book downloads.
        self.click_until(1, "download_busy", lambda: self.aria2_status(gid).get("status") == "paused",
                         "the pause in aria2")
        wait_for(lambda: self.aria2_status(gid).get("connections") == "0", "the pause to settle")
        self.assertEqual(self.item(1)["state"], "Downloading")  # a pause is saved only at the next save

        self.click_until(1, "waiting", lambda: self.aria2_status(gid).get("status") != "paused",
                         "the resume in aria2")
        self.admin("/admin/package-rate?bytesPerSecond=0")
        wait_for(lambda: self.item(1).get("state") == "Unpacked", "the unpacked book")
        self.assertTrue(os.path.isfile(self.cache("book1", "index.html")))
        self.assertFalse(os.path.exists(os.path.join(self.program, "KJ_DowndLoads", "by01.7z")))
        self.assertEqual(self.aria2_status(gid)["status"], "complete")

    def test_a_restart_restores_the_running_and_the_paused_download(self):
        self.send_packages_in("by01", 30)
        self.start_client()
        self.click_until(1, "download_idle", lambda: self.item(1).get("state"), "download 1")
        first = self.started_download(1)
        # Starting book 2 pauses book 1.
        self.click_until(2, "download_idle", lambda: self.item(2).get("gid", "error") != "error",
                         "download 2")
        second = self.started_download(2)
        self.assertEqual(self.aria2_status(first)["status"], "paused")
        wait_for(lambda: self.aria2_status(first).get("connections") == "0", "the pause to settle")

        self.close_client()
        self.assertEqual(self.item(1)["state"], "Paused")
        self.assertEqual(self.item(2)["state"], "Paused")  # shut-down pauses the running one

        self.start_client()
        stored = wait_for(lambda: self.aria2_status(second), "aria2 with its session")
        self.assertEqual(stored["status"], "paused")
        self.admin("/admin/package-rate?bytesPerSecond=0")
        self.click_until(2, "waiting", lambda: self.aria2_status(second).get("status") != "paused",
                         "the resume of book 2")
        wait_for(lambda: self.item(2).get("state") == "Unpacked", "book 2 unpacked")
        self.assertTrue(os.path.isfile(self.cache("book2", "index.html")))
        self.assertEqual(self.aria2_status(first)["status"], "paused")
        self.assertEqual(self.item(1)["state"], "Paused")


class BadPackageTest(BookClientCase):
    def test_damaged_and_escaping_packages_are_not_cached_and_the_teacher_is_told(self):
        self.admin("/admin/package-rate?bytesPerSecond=0")
        self.admin("/admin/package-fault?book=by03&fault=corrupt")
        self.admin("/admin/package-fault?book=by04&fault=escape")
        self.start_client()
        for k in (3, 4):
            with self.subTest(book=k):
                self.click_until(k, "download_idle",
                                      lambda: self.item(k).get("gid", "error") != "error",
                                      f"the download of book {k}")
                wait_for(lambda: self.find_window("notice"), "the toast that tells of the failure")
                wait_for(lambda: self.item(k).get("state") == "NotDownloaded", "the item back")
                wait_for(lambda: not self.downloaded_files(), "the bad package deleted")
                self.assertFalse(os.path.exists(self.cache(f"book{k}")))
                wait_for(lambda: not self.find_window("notice"), "the toast gone")
        self.assertFalse(os.path.exists(self.cache("escaped.html")))
        self.assertFalse(os.path.exists(os.path.join(self.program, "escaped.html")))


class LowDiskSpaceTest(BookClientCase):
    def test_a_nearly_full_disk_refuses_the_download(self):
        small = os.path.join(self.work, "small")
        os.makedirs(small)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=48m", "tmpfs", small],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        self.addCleanup(subprocess.run, ["umount", "-l", small])
        self.program = self.make_program_folder(os.path.join(small, "by"))
        self.start_client()
        self.click_until(1, "download_idle", lambda: self.find_window("MsgWnd"),
                              "the box that says the disk is full")
        self.assertNotEqual(self.item(1).get("state"), "Downloading")
        self.assertEqual(self.downloaded_files(), [])


if __name__ == "__main__":
    unittest.main()
