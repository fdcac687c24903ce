"""Books: the download button, pause and resume, a restart in the middle of
two downloads, packages that must not be cached, and the full-screen book
viewer; with the demo server's throttled packages and the client's own
aria2."""

import os
import signal
import subprocess
import urllib.request
import unittest

import books_support as books
import e2e_support as e2e

AREA = "books"


class BookTestCase(e2e.ClientTestCase):
    def setUp(self):
        super().setUp()
        e2e.write_plain_user_record(self.folder, *e2e.TEACHER)
        self.server.admin("/admin/package-rate?bytesPerSecond=0")

    def send_packages_in(self, book, seconds):
        """Throttles the packages so that book's takes about this long: long
        enough that a busy machine does not see it finish before the test
        has paused it or shut the client down, as the test lifts the
        throttle before it lets the download run to its end."""
        request = urllib.request.Request(f"{e2e.BASE_URL}/packages/{book}.7z", method="HEAD")
        with urllib.request.urlopen(request, timeout=60) as reply:
            size = int(reply.headers["Content-Length"])
        self.server.admin(f"/admin/package-rate?bytesPerSecond={max(1, size // seconds)}")

    def open_main_window(self, **client_options):
        self.client = self.start_client(**client_options)
        self.window = e2e.wait_window("pMainUi")
        self.origin = e2e.window_geometry(self.window)[:2]
        e2e.wait_for(self.aria2_answers, what="the client's aria2")

    def aria2_answers(self):
        try:
            return books.aria2_call(self.folder, "aria2.getVersion")
        except OSError:
            return None

    def aria2_status(self, gid):
        try:
            return books.aria2_call(self.folder, "aria2.tellStatus", gid, ["status", "connections"])
        except OSError:
            return {}

    def click_item(self, k, control):
        x, y = books.grid_point(self.origin, k, control)
        # The pointer rests on the control, then presses and releases, as a hand does.
        e2e.xdotool("mousemove", x, y, "sleep", "0.3", "mousedown", "1", "sleep", "0.1", "mouseup", "1")

    def wait_item_drawn(self, k, control, name=None):
        """Waits until the window shows item k's control where it is clicked:
        a new window lays its grid out a moment after it appears, and a state
        change moves and swaps an item's controls. With a name the capture is
        kept as that screenshot."""
        colour, (dx, dy, width, height), least = books.CONTROL_LOOKS[control]
        x, y = books.grid_point((0, 0), k, control)
        path = (e2e.capture.screenshot_path(AREA, name) if name
                else os.path.join(self.folder.root, "item.png"))
        e2e.wait_for(lambda: (e2e.capture.capture(self.window, path, colour,
                                                  (x + dx, y + dy, width, height)) or 0) >= least,
                     what=f"book {k}'s {control} drawn")
        return path

    def click_and_wait(self, k, control, condition, what):
        """Clicks item k's control once it is drawn and waits for the click's effect."""
        self.wait_item_drawn(k, control)
        self.click_item(k, control)
        return e2e.wait_for(condition, what=what)

    def start_download(self, k):
        """Clicks item k's download button; returns once aria2 has the package."""
        self.click_and_wait(k, "download_idle", lambda: self.item(k).get("gid", "error") != "error",
                            f"the download of book {k}")

    def item(self, k):
        listed = books.read_download_list(self.folder.path)
        return listed["items"].get(f"download{k}", {}) if listed else {}

    def slot(self, k):
        return books.read_download_list(self.folder.path)["slots"][k - 1]

    def started_download(self, k):
        """The gid of item k once aria2 fetches it. (aria2 counts a package
        smaller than one piece as done only at its end.)"""
        gid = e2e.wait_for(lambda: self.item(k).get("state") == "Downloading" and
                           self.item(k)["gid"] != "error" and self.item(k)["gid"],
                           what=f"the download of book {k} to start")
        e2e.wait_for(lambda: self.aria2_status(gid).get("status") == "active",
                     what=f"aria2 fetching book {k}")
        return gid

    def downloaded_files(self):
        folder = self.folder.file("KJ_DowndLoads")
        return os.listdir(folder) if os.path.isdir(folder) else []

    def download_fails_and_is_told(self, k):
        """Starts book k's download and waits for its unpack to fail: the
        toast, the item back to be fetched again, no cached folder."""
        self.start_download(k)
        e2e.wait_window("notice")  # the toast that tells of the failure
        e2e.wait_for(lambda: self.item(k).get("state") == "NotDownloaded", what="the item back")
        self.assertFalse(self.folder.exists("MyCaChe", f"book{k}"))

    def open_book(self, name, k=1):
        """Opens book k and waits until its page is drawn: the page's
        background fills most of the screen and its buttons stand in their
        row. The page's scripts come before its body, so its buttons work
        from then on."""
        self.click_item(k, "book")
        viewer = e2e.wait_window("BookBrowser")
        e2e.wait_for(lambda: e2e.window_geometry(viewer) == (0, 0, 1920, 1080), what="a full screen")
        path = e2e.capture.screenshot_path(AREA, name)

        def drawn():
            page = e2e.capture.capture(viewer, path, PAGE_BACKGROUND) or 0
            buttons = e2e.capture.capture(viewer, path, PAGE_BACKGROUND, BUTTON_ROW, others=True) or 0
            return page > 1920 * 1080 // 2 and buttons > 2000
        e2e.wait_for(drawn, what="the book's page drawn")
        e2e.screenshot(viewer, AREA, name)
        return viewer

    def press_page_button(self, name):
        e2e.xdotool("mousemove", *PAGE_BUTTONS[name], "sleep", "0.3", "click", "1")

    def close_main_window(self):
        """The close button: the client saves its list and shuts aria2 down."""
        e2e.click(self.window, *e2e.MAIN_WINDOW["closebtn"])
        try:
            self.client.wait_exit()
        except subprocess.TimeoutExpired:
            raise AssertionError("the client did not close") from None


class BookDownloadTest(BookTestCase):
    def test_download_pauses_resumes_and_unpacks_into_the_cache(self):
        self.send_packages_in("by01", 300)
        self.open_main_window()
        self.click_and_wait(1, "download_idle", lambda: self.item(1).get("state"), "download 1")
        gid = self.started_download(1)
        # The button shows "暂停" while the book downloads. The bar moves and
        # the paused mark blinks, so these screenshots are the captures that
        # show the control, not a settled picture.
        self.wait_item_drawn(1, "download_busy", "download-in-progress")

        self.click_and_wait(1, "download_busy", lambda: self.aria2_status(gid).get("status") == "paused",
                            "the pause in aria2")
        e2e.wait_for(lambda: self.aria2_status(gid).get("connections") == "0", what="the pause to settle")
        self.wait_item_drawn(1, "waiting", "download-paused")

        self.click_and_wait(1, "waiting", lambda: self.aria2_status(gid).get("status") != "paused",
                            "the resume in aria2")
        self.server.admin("/admin/package-rate?bytesPerSecond=0")
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", what="the unpacked book")
        self.assertTrue(os.listdir(self.folder.file("MyCaChe", "book1")))
        # The package goes once the new state is saved, so just after it.
        e2e.wait_for(lambda: not self.folder.exists("KJ_DowndLoads", "by01.7z"),
                     what="the package to be deleted")
        self.assertEqual(self.aria2_status(gid)["status"], "complete")
        e2e.screenshot(self.window, AREA, "book-cached")

    def test_a_restart_restores_the_running_and_the_paused_download(self):
        self.send_packages_in("by01", 300)
        self.open_main_window()
        self.click_and_wait(1, "download_idle", lambda: self.item(1).get("state"), "download 1")
        first = self.started_download(1)
        # Starting book 2 pauses book 1.
        self.start_download(2)
        second = self.started_download(2)
        self.assertEqual(self.aria2_status(first)["status"], "paused")
        e2e.wait_for(lambda: self.aria2_status(first).get("connections") == "0",
                     what="the pause to settle")

        self.close_main_window()
        self.assertEqual(self.item(1)["state"], "Paused")
        self.assertEqual(self.item(2)["state"], "Paused")  # shut-down pauses the running one

        self.open_main_window()
        stored = e2e.wait_for(lambda: self.aria2_status(second), what="aria2 with its session")
        self.assertEqual(stored["status"], "paused")
        self.server.admin("/admin/package-rate?bytesPerSecond=0")
        self.click_and_wait(2, "waiting", lambda: self.aria2_status(second).get("status") != "paused",
                            "the resume of book 2")
        e2e.wait_for(lambda: self.item(2).get("state") == "Unpacked", what="book 2 unpacked")
        self.assertTrue(os.listdir(self.folder.file("MyCaChe", "book2")))
        self.assertEqual(self.aria2_status(first)["status"], "paused")
        self.assertEqual(self.item(1)["state"], "Paused")


# The book page's bridge buttons, in screen coordinates of the full-screen
# viewer, the row they stand in (x, y, width, height) and the page's
# background colour (the demo book's style.css).
PAGE_BUTTONS = {"callClientBrowser": (99, 463), "callLocalBrowser": (239, 463),
                "gotoMainFrm": (380, 463), "closeWindow": (479, 463)}
BUTTON_ROW = (60, 448, 480, 30)
PAGE_BACKGROUND = "FFFAF0"


class BookViewerTest(BookTestCase):
    def fake_desktop_with_recording_browser(self):
        """A desktop whose default web browser records how it was started."""
        home = os.path.join(self.folder.root, "home")
        applications = os.path.join(home, "data", "applications")
        os.makedirs(applications)
        os.makedirs(os.path.join(home, "config"))
        records = e2e.install_recorder(self.folder, "recording-browser", "browser-starts.json")
        with open(os.path.join(applications, "recorder.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n"
                        % self.folder.file("recording-browser"))
        with open(os.path.join(home, "config", "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\nx-scheme-handler/http=recorder.desktop\n")
        env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
               "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CURRENT_DESKTOP": "X-Generic"}
        return env, records

    def test_a_cached_book_opens_full_screen_and_its_page_reaches_the_client(self):
        env, records = self.fake_desktop_with_recording_browser()
        self.open_main_window(env=env)
        self.start_download(1)
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", what="the cached book")

        self.open_book("book-open")
        self.press_page_button("callLocalBrowser")
        e2e.wait_for(lambda: e2e.read_records(records), what="the default browser")
        self.press_page_button("callClientBrowser")
        e2e.wait_for(lambda: len(e2e.read_records(records)) == 2, what="the default browser again")
        local, course = (start["argv"] for start in e2e.read_records(records))
        self.assertEqual(local, [e2e.BASE_URL + "/books/by01/index.html"])
        self.assertEqual(len(course), 1)
        self.assertTrue(course[0].startswith(
            e2e.BASE_URL + "/prepare/bind!gotoAutoLogin.action?userId="), course)
        self.assertTrue(course[0].endswith("&courseInfo=course-by01-1"), course)

        self.press_page_button("closeWindow")
        e2e.wait_no_window("BookBrowser")
        e2e.wait_window("pMainUi")
        self.assertEqual(self.item(1)["state"], "Unpacked")  # "Opened" is kept by the next save

        self.open_book("book-open-again")
        self.press_page_button("gotoMainFrm")
        e2e.wait_no_window("BookBrowser")
        e2e.wait_window("pMainUi")


class BookUpdateTest(BookTestCase):
    def tearDown(self):
        self.server.admin("/admin/book-version?book=by01&version=1.0.1")

    def test_a_newer_version_is_offered_fetched_and_unpacked_into_the_slot(self):
        self.open_main_window()
        self.start_download(1)
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", what="the cached book")
        self.assertEqual(self.slot(1)["version"], "1.0.1")
        first_gid = self.item(1)["gid"]

        self.server.admin("/admin/book-version?book=by01&version=1.0.9")
        self.click_item(1, "book")
        box = e2e.wait_window("msgwnd2")  # "发现内容更新，建议重新缓存本地内容，点击确定后开始更新。"
        e2e.screenshot(box, AREA, "update-offered")
        e2e.click_control(box, e2e.CONFIRM_BOX, "confirm_btn")
        e2e.wait_for(lambda: self.item(1).get("gid") not in (None, first_gid), what="the new download")
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked" and
                     self.slot(1)["version"] == "1.0.9", what="the new version in its slot")
        self.assertFalse(self.slot(1)["updateAvailable"])
        self.assertFalse(e2e.visible_windows("BookBrowser"))


class BadPackageTest(BookTestCase):
    def tearDown(self):
        for book in ("by03", "by04"):
            self.server.admin(f"/admin/package-fault?book={book}")

    def test_damaged_and_escaping_packages_are_not_cached_and_the_teacher_is_told(self):
        self.server.admin("/admin/package-fault?book=by03&fault=corrupt")
        self.server.admin("/admin/package-fault?book=by04&fault=escape")
        self.open_main_window()
        for k in (3, 4):
            with self.subTest(book=k):
                self.download_fails_and_is_told(k)
                e2e.wait_for(lambda: not self.downloaded_files(), what="the bad package deleted")
                e2e.wait_no_window("notice")
        self.assertFalse(self.folder.exists("MyCaChe", "escaped.html"))
        self.assertFalse(self.folder.exists("escaped.html"))


# Package addresses that lead to no package: book, the server's fault, and
# what the item then shows. A download that fails in aria2 leaves the item
# fetching at 0 %; a page in place of a package fails to unpack, and the
# teacher is told and can fetch the book again.
BAD_ADDRESSES = [
    (3, "missing", "Downloading"),  # the package address answers 404
    (4, "html", "NotDownloaded"),  # it answers an HTML page
    (5, "unnamed", "Downloading"),  # the server names no package: the URL held stays
]


class BadPackageAddressTest(BookTestCase):
    def tearDown(self):
        for k, _, _ in BAD_ADDRESSES:
            self.server.admin(f"/admin/package-fault?book=by0{k}")

    def test_an_address_without_a_package_keeps_the_client_and_the_other_books(self):
        self.open_main_window()
        self.start_download(1)
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", what="the cached book")
        for k, fault, shown in BAD_ADDRESSES:
            with self.subTest(fault=fault):
                self.server.admin(f"/admin/package-fault?book=by0{k}&fault={fault}")
                held_url = self.item(k)["url"]
                self.start_download(k)
                gid = self.item(k)["gid"]
                if shown == "NotDownloaded":
                    e2e.wait_window("notice")  # the toast that tells of the failure
                    e2e.wait_no_window("notice")
                else:
                    e2e.wait_for(lambda: self.aria2_status(gid).get("status") == "error",
                                 what=f"aria2 giving up book {k}")
                e2e.wait_for(lambda: self.item(k).get("state") == shown, what=f"book {k} {shown}")
                if fault == "unnamed":
                    self.assertEqual(self.item(k)["url"], held_url)
                self.assertFalse(self.folder.exists("MyCaChe", f"book{k}"))
                self.assertTrue(self.client.running())
                self.assertEqual(self.item(1)["state"], "Unpacked")
                self.assertTrue(self.folder.exists("MyCaChe", "book1"))


class DownloaderGoneTest(BookTestCase):
    def test_aria2_ending_in_a_download_keeps_the_client_and_the_other_books(self):
        self.open_main_window()
        self.start_download(1)
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", what="the cached book")
        self.send_packages_in("by02", 300)
        self.start_download(2)
        self.started_download(2)

        for pid in e2e.download_utilities(self.folder):
            os.kill(pid, signal.SIGKILL)
        e2e.wait_for(lambda: self.aria2_answers() is None, what="aria2 gone")
        self.assertTrue(self.client.running())
        self.assertEqual(self.item(2)["state"], "Downloading")
        self.close_main_window()
        self.assertEqual(self.item(1)["state"], "Unpacked")
        self.assertTrue(os.listdir(self.folder.file("MyCaChe", "book1")))
        self.assertEqual(self.item(2)["state"], "Paused")


# The OK button of the engine's box (the window framework's box for
# MessageBoxW, 420 x 200, one button at the right of its bottom row).
ENGINE_BOX_OK = (358, 168)


class TakenEnginePortTest(BookTestCase):
    """The client's aria2 port held, before the client starts, by a program
    that the engine did not start: another user's, or one of this user's
    that is no aria2c.exe (the client ends those first). The engine shows
    its box and starts no aria2, and the listener gets nothing of any
    request: the download's, the poll's, the shut-down's."""

    def check_the_listener_gets_nothing(self, user):
        listener = e2e.listeners.RecordingListener(10086, user)
        self.addCleanup(listener.stop)
        self.client = self.start_client()
        box = e2e.wait_window("错误")
        e2e.screenshot(box, AREA, "engine-port-taken")
        e2e.click(box, *ENGINE_BOX_OK)
        self.window = e2e.wait_window("pMainUi")
        self.origin = e2e.window_geometry(self.window)[:2]
        self.assertEqual(e2e.download_utilities(self.folder), [])
        self.click_and_wait(1, "download_idle", listener.connections, "the engine to try the port")
        self.close_main_window()
        sent = listener.stop()
        self.assertEqual(sent, [b""] * len(sent))

    def test_another_users_listener_gets_nothing(self):
        self.check_the_listener_gets_nothing(e2e.listeners.ANOTHER_USER)

    def test_a_listener_of_this_user_that_the_engine_did_not_start_gets_nothing(self):
        self.check_the_listener_gets_nothing(os.getuid())


class SchoolProxyTest(BookTestCase):
    """A school names a proxy for every account, with no_proxy=localhost,
    which does not cover 127.0.0.1. The client's server calls and aria2's
    download go through it, as a teacher behind it relies on; the engine's
    requests to aria2, which carry its secret, never do."""

    def test_the_engine_talks_to_aria2_directly_and_the_rest_goes_through_the_proxy(self):
        proxy = e2e.forwarding_proxy.ForwardingProxy()
        self.addCleanup(proxy.stop)
        self.open_main_window(env={"http_proxy": proxy.url, "no_proxy": "localhost,.school.lan"})
        self.assertTrue(any("login.action" in url for url in proxy.requested_at(e2e.HTTP_PORT)),
                        "the sign-in did not go through the proxy")
        self.start_download(1)
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", what="the unpacked book")
        self.assertTrue(os.listdir(self.folder.file("MyCaChe", "book1")))
        self.close_main_window()
        self.assertTrue(any(url.endswith(".7z") for url in proxy.requested_at(e2e.HTTP_PORT)),
                        "aria2 did not fetch the package through the proxy")
        self.assertEqual(proxy.requested_at(10086), [])


if __name__ == "__main__":
    unittest.main()
