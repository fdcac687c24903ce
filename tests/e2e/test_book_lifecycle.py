"""Books across shut-downs and restarts: a client that quits, closes or is
killed while a big package unpacks, a client started again while the last one
still finishes, books left Downloaded by an earlier run (with or without
their package), a book that finishes or is fetched while another one
unpacks (and the version it records), an unpack that gets no thread, and
unpacks that cannot be done. The packages are made here and laid where the
engine would have left them, with the download list as an earlier run saved
it."""

import os
import shutil
import signal
import tempfile

import books_support as books
import e2e_support as e2e
from test_books import BookTestCase

# Big enough to take the client many seconds to unpack, so that a sign-out
# under load still ends while it runs; its last file is written at the very end.
BIG_PACKAGE = ("big.7z", 200, 200, 128)
SMALL_PACKAGE = ("small.7z", 2, 5, 0)
# Its tens of thousands of files take minutes on a loaded machine: waits on
# its unpack have a longer hang guard.
UNPACK_GUARD = 2 * e2e.HANG_GUARD
# Most of a progress bar filled: its download is complete.
FULL_BAR = books.PROGRESS_SIZE[0] * books.PROGRESS_SIZE[1] * 9 // 10
# Its small files fit where the program lies in the test of a full file
# system; its last file does not.
FILLING_PACKAGE = ("filling.7z", 20, 50, 64)

# Unpacks that cannot be done: the package, and whether the program lies on a
# file system with room for the package and its small files only, else the
# package's name is too long for the file calls in the download folder.
FAILED_UNPACKS = [
    ("a full file system", FILLING_PACKAGE[0], True),
    ("a package name too long for the file calls", SMALL_PACKAGE[0], False),
]


class UnpackLifecycleTest(BookTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.packages = tempfile.mkdtemp(prefix="velquin-packages-")
        cls.package_files = {}
        for name, *size in (BIG_PACKAGE, SMALL_PACKAGE, FILLING_PACKAGE):
            cls.package_files[name] = books.make_package(os.path.join(cls.packages, name), *size)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.packages, ignore_errors=True)
        super().tearDownClass()

    def fresh_program_folder(self):
        self.folder = e2e.ProgramFolder("by")
        self.addCleanup(self.folder.remove)
        e2e.write_plain_user_record(self.folder, *e2e.TEACHER)

    def leave_downloaded(self, packages, others=None, archive_names=None):
        """The list of a run that finished these downloads ({k: package
        name}), with the other items given ({k: item}); a package named None
        is not in KJ_DowndLoads. A package lies under its own name there, or
        under the one archive_names gives ({k: file name}), which the list
        then holds alone, as a download path may, so that a long one fits."""
        downloads = self.folder.file("KJ_DowndLoads")
        os.makedirs(downloads, exist_ok=True)
        items = dict(others or {})
        for k, name in packages.items():
            file_name = (archive_names or {}).get(k)
            archive = os.path.join(downloads, file_name or name or f"gone{k}.7z")
            if name:
                shutil.copy(os.path.join(self.packages, name), archive)
            items[k] = {"state": "Downloaded", "path": file_name or archive, "gid": f"{k:016x}"}
        books.write_download_list(self.folder.path, items)

    def book_folder(self, k):
        return self.folder.file("MyCaChe", f"book{k}")

    def assert_book_whole(self, k, name):
        self.assertEqual(self.item(k)["state"], "Unpacked")
        self.assertEqual(books.count_files(self.book_folder(k)), self.package_files[name])
        self.assertEqual(books.unpack_temporaries(self.folder.file("MyCaChe")), [])
        self.assertFalse(self.folder.exists("KJ_DowndLoads", name))

    def sign_out(self):
        e2e.click_control(self.window, e2e.MAIN_WINDOW, "function")
        e2e.click_control(e2e.wait_window("pMenu"), e2e.MENU, "exit")
        e2e.click_control(e2e.wait_window("msgwnd2"), e2e.CONFIRM_BOX, "confirm_btn")
        return e2e.wait_window("pSignIn")

    def halfway_through_the_unpack(self):
        """Waits until the unpack has written half of the big package's
        files: a state that lasts, unlike the last file's short write, so a
        loaded machine cannot let it pass unseen, and the other half leaves
        the unpack running while the test ends the client."""
        half = self.package_files[BIG_PACKAGE[0]] // 2
        e2e.wait_for(lambda: books.count_files(self.book_folder(1)) >= half, UNPACK_GUARD,
                     "the unpack halfway through", interval=1)

    def end_during_an_unpack(self, ending):
        """Ends the client halfway through a big book's unpack; the book
        must be whole and recorded, the package gone."""
        name = BIG_PACKAGE[0]
        self.leave_downloaded({1: name})
        self.open_main_window()
        e2e.wait_for(lambda: os.path.isdir(self.book_folder(1)), what="the unpack to start")
        if ending == "quit":
            sign_in_window = self.sign_out()
            self.halfway_through_the_unpack()
            e2e.click_control(sign_in_window, e2e.SIGN_IN, "closebtn")
            self.assertEqual(self.client.wait_exit(), 0)
        else:
            self.halfway_through_the_unpack()
            self.close_main_window()
            self.assertEqual(self.client.process.returncode, 0)
        self.assert_book_whole(1, name)

    def test_quitting_during_an_unpack_by_signing_out_and_closing_the_sign_in_keeps_the_book(self):
        self.end_during_an_unpack("quit")

    def test_closing_the_main_window_during_an_unpack_keeps_the_book(self):
        self.end_during_an_unpack("close")

    def test_a_client_killed_during_an_unpack_unpacks_the_book_at_its_next_start(self):
        name = BIG_PACKAGE[0]
        self.leave_downloaded({1: name})
        self.open_main_window()
        self.halfway_through_the_unpack()
        self.client.process.send_signal(signal.SIGKILL)
        self.client.wait_exit()
        e2e.end_download_utilities(self.folder)
        self.assertEqual(self.item(1)["state"], "Downloaded")
        self.open_main_window()
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", UNPACK_GUARD,
                     "the book unpacked at the next start")
        self.close_main_window()
        self.assert_book_whole(1, name)

    def program_folder_on_a_small_file_system(self):
        """Moves the program folder to a file system that holds it, the
        packages and 32 MiB more."""
        small = books.mount_small_file_system(self, os.path.join(self.folder.root, "small"),
                                              (folder_bytes(self.folder.path) >> 20) + 32)
        moved = os.path.join(small, "by")
        shutil.copytree(self.folder.path, moved, symlinks=True)
        self.folder.path = moved

    def test_an_unpack_that_cannot_be_done_gives_the_book_back_to_be_fetched_again(self):
        # Book 2 unpacked and book 3 paused by an earlier run stay as they are.
        others = {2: {"state": "Unpacked"}, 3: {"state": "Paused", "gid": "3" * 16}}
        for label, name, on_small_file_system in FAILED_UNPACKS:
            with self.subTest(label):
                self.fresh_program_folder()
                if on_small_file_system:
                    self.program_folder_on_a_small_file_system()
                    archive_names = None
                else:
                    # KJ_DowndLoads\ and the name make a path of 260 characters.
                    downloads = e2e.program_folder.windows_path(self.folder.file("KJ_DowndLoads"))
                    archive_names = {1: "p" * (260 - len(downloads + "\\") - 3) + ".7z"}
                os.makedirs(self.book_folder(2))
                with open(os.path.join(self.book_folder(2), "page.html"), "w") as page:
                    page.write("<p>book 2</p>")
                self.leave_downloaded({1: name}, others, archive_names)
                before = books.read_download_list(self.folder.path)
                self.client = self.start_client()
                self.window = e2e.wait_window("pMainUi")
                # A toast tells of the failure ("课件解压失败，请重新下载"); it shows
                # for a moment only, too short to be caught on a loaded machine.
                e2e.wait_for(lambda: self.item(1).get("state") == "NotDownloaded",
                             what="the book back to be fetched again")
                self.assertFalse(os.path.exists(self.book_folder(1)))
                self.assertEqual(books.unpack_temporaries(self.folder.file("MyCaChe")), [])
                self.assertEqual(books.files_below(self.book_folder(2)), ["page.html"])
                self.close_main_window()
                after = books.read_download_list(self.folder.path)
                for k in range(2, 13):
                    self.assertEqual(after["items"][f"download{k}"],
                                     before["items"][f"download{k}"], f"item {k}")

    def test_a_book_left_downloaded_without_its_package_can_be_fetched_again(self):
        self.leave_downloaded({2: None})
        self.open_main_window()
        e2e.wait_for(lambda: self.item(2).get("state") == "NotDownloaded",
                     what="the book back to not downloaded")
        self.click_and_wait(2, "download_idle", lambda: self.item(2).get("state") != "NotDownloaded",
                            "download 2")
        e2e.wait_for(lambda: self.item(2).get("state") == "Unpacked", what="the book fetched again")
        self.assertTrue(os.listdir(self.book_folder(2)))

    def test_a_book_finished_while_another_unpacks_is_unpacked_after_it(self):
        big, small = BIG_PACKAGE[0], SMALL_PACKAGE[0]
        self.leave_downloaded({1: big, 2: small})
        self.open_main_window()
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", UNPACK_GUARD,
                     "the big book unpacked")
        e2e.wait_for(lambda: self.item(2).get("state") == "Unpacked",
                     what="the second book unpacked after it")
        self.close_main_window()  # the packages go just after the states are saved
        self.assert_book_whole(1, big)
        self.assert_book_whole(2, small)

    def progress_fill(self, k):
        """How much of item k's progress bar shows filled, in pixels; 0 while
        it is hidden."""
        x, y = books.grid_point((0, 0), k, "progress")
        path = os.path.join(self.folder.root, "progress.png")
        return e2e.capture.capture(self.window, path, books.PROGRESS_FILL,
                                   (x, y, *books.PROGRESS_SIZE)) or 0

    def shim(self, name):
        """A copy of a test shim of build/bin at a path that LD_PRELOAD takes:
        none with a blank or a colon, which a checkout's may have."""
        shim = shutil.copy(e2e.paths.program(name), self.folder.root)
        self.assertNotRegex(shim, "[ :]")
        return shim

    def open_main_window_holding_unpacks(self):
        """Starts the client with its unpacks standing still at their first
        file until the file returned is removed; returns once the first
        unpack stands still."""
        hold = os.path.join(self.folder.root, "unpack-hold")
        open(hold, "w").close()
        self.open_main_window(env={"LD_PRELOAD": self.shim("hold_unpack.so"),
                                   "VELQUIN_TEST_UNPACK_HOLD": hold})
        e2e.wait_for(lambda: os.path.exists(hold + ".held"), what="an unpack held")
        return hold

    def fetch_while_another_unpacks(self, resume_first=False, third_book=False):
        """Book 1 unpacks while book 2 is fetched (paused and resumed twice
        first, if asked), and book 3 too, if asked, while book 2 waits in the unpack
        line: every bar moves on while book 1 unpacks, and each book is
        unpacked after it, in turn, without a click."""
        big = BIG_PACKAGE[0]
        self.leave_downloaded({1: big})
        self.server.admin("/admin/package-fault?book=by02&fault=large")
        self.addCleanup(self.server.admin, "/admin/package-fault?book=by02")
        self.send_packages_in("by02", 60)
        # Everything below happens while book 1's unpack is certain to be at work.
        hold = self.open_main_window_holding_unpacks()
        self.start_download(2)
        if resume_first:
            gid = self.started_download(2)
            for _ in range(2):
                self.click_and_wait(2, "download_busy",
                                    lambda: self.aria2_status(gid).get("status") == "paused",
                                    "the pause of book 2")
                self.click_and_wait(2, "waiting",
                                    lambda: self.aria2_status(gid).get("status") == "active",
                                    "the resume of book 2")
        shown = e2e.wait_for(lambda: self.progress_fill(2), what="book 2's progress shown")
        e2e.wait_for(lambda: self.progress_fill(2) > shown, what="book 2's bar moving")
        self.server.admin("/admin/package-rate?bytesPerSecond=0")
        books_fetched = [2, 3] if third_book else [2]
        for k in books_fetched:
            if k != 2:
                self.start_download(k)
            # The bar full: the whole package is seen.
            e2e.wait_for(lambda: self.progress_fill(k) >= FULL_BAR, what=f"book {k}'s bar full")
        self.assertEqual(self.item(1)["state"], "Downloaded")
        os.remove(hold)
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", UNPACK_GUARD, "book 1 unpacked")
        for k in books_fetched:
            e2e.wait_for(lambda: self.item(k).get("state") == "Unpacked", what=f"book {k} unpacked")
        self.close_main_window()
        self.assert_book_whole(1, big)
        for k in books_fetched:
            self.assertTrue(os.listdir(self.book_folder(k)))
            self.assertFalse(self.folder.exists("KJ_DowndLoads", f"by0{k}.7z"))

    def test_books_fetched_while_another_unpacks_show_their_progress_and_are_unpacked_after_it(self):
        self.fetch_while_another_unpacks(third_book=True)

    def test_a_book_resumed_while_another_unpacks_shows_its_progress_and_is_unpacked_after_it(self):
        self.fetch_while_another_unpacks(resume_first=True)

    def test_closing_while_one_book_unpacks_and_another_waits_keeps_both(self):
        big, small = BIG_PACKAGE[0], SMALL_PACKAGE[0]
        self.leave_downloaded({1: big, 2: small})
        hold = self.open_main_window_holding_unpacks()
        e2e.click(self.window, *e2e.MAIN_WINDOW["closebtn"])
        # The window goes at once; the client ends once book 1 is unpacked.
        e2e.wait_no_window("pMainUi")
        os.remove(hold)
        self.assertEqual(self.client.wait_exit(UNPACK_GUARD), 0)
        self.assert_book_whole(1, big)
        self.assertEqual(self.item(2)["state"], "Downloaded")
        self.assertTrue(self.folder.exists("KJ_DowndLoads", small))

        self.open_main_window()
        e2e.wait_for(lambda: self.item(2).get("state") == "Unpacked", what="book 2 at the next start")
        self.close_main_window()
        self.assert_book_whole(1, big)
        self.assert_book_whole(2, small)

    def fetch_into_the_unpack_line(self, books_fetched):
        """Fetches these books while book 1's unpack is held; returns once
        each one's bar is full: its package is whole and it waits in line."""
        for k in books_fetched:
            self.start_download(k)
            e2e.wait_for(lambda: self.progress_fill(k) >= FULL_BAR, what=f"book {k}'s bar full")

    def test_a_client_started_while_the_last_one_finishes_waits_for_its_end(self):
        big = BIG_PACKAGE[0]
        self.leave_downloaded({1: big})
        hold = self.open_main_window_holding_unpacks()
        self.fetch_into_the_unpack_line([2, 3])
        gids = {k: self.item(k)["gid"] for k in (2, 3)}
        first = self.client
        e2e.click(self.window, *e2e.MAIN_WINDOW["closebtn"])
        e2e.wait_no_window("pMainUi")

        # Started again at once, with the sign-in by hand: its sign-in window
        # is the first window it shows.
        e2e.write_plain_user_record(self.folder, *e2e.TEACHER, direct_use="false")
        second = self.start_client()

        def client_windows():
            return e2e.visible_windows("pSignIn") + e2e.visible_windows("pMainUi")
        e2e.wait_for(lambda: "waits" in second.debug_output() or client_windows(),
                     what="the second start to wait or show a window")
        self.assertEqual(client_windows(), [], "a second client beside the first")
        self.assertTrue(first.running())

        os.remove(hold)

        def first_ended():
            self.assertEqual(client_windows(), [], "a second client beside the first")
            return not first.running()
        e2e.wait_for(first_ended, UNPACK_GUARD, "the end of the first client")
        self.assertEqual(first.process.returncode, 0)
        e2e.sign_in(e2e.wait_window("pSignIn"), *e2e.TEACHER)
        self.client = second
        self.window = e2e.wait_window("pMainUi")
        for k in (2, 3):
            e2e.wait_for(lambda: self.item(k).get("state") == "Unpacked", what=f"book {k} unpacked")
        self.close_main_window()
        self.assert_book_whole(1, big)
        for k in (2, 3):
            self.assertTrue(os.listdir(self.book_folder(k)))
            self.assertEqual(self.item(k)["gid"], gids[k], f"book {k} fetched again")
        self.assertEqual(self.downloaded_files(), [])

    def test_a_book_waiting_in_line_records_the_version_it_was_fetched_as(self):
        big = BIG_PACKAGE[0]
        self.leave_downloaded({1: big})
        self.addCleanup(self.server.admin, "/admin/book-version?book=by02&version=1.0.2")
        hold = self.open_main_window_holding_unpacks()
        self.fetch_into_the_unpack_line([2])
        # A newer book 2 is listed while the one fetched waits; opening another
        # book reads the server's list again.
        self.server.admin("/admin/book-version?book=by02&version=1.0.3")
        self.open_book("another-book-while-one-waits", 4)
        self.press_page_button("closeWindow")
        e2e.wait_no_window("BookBrowser")
        os.remove(hold)
        e2e.wait_for(lambda: self.item(2).get("state") == "Unpacked", UNPACK_GUARD, "book 2 unpacked")
        self.assertEqual(self.slot(2)["version"], "1.0.2")

        # So the newer version is offered, and fetched it is recorded as such.
        first_gid = self.item(2)["gid"]
        self.click_item(2, "book")
        e2e.click_control(e2e.wait_window("msgwnd2"), e2e.CONFIRM_BOX, "confirm_btn")
        e2e.wait_for(lambda: self.item(2).get("gid") not in (None, first_gid), what="the new download")
        e2e.wait_for(lambda: self.item(2).get("state") == "Unpacked" and
                     self.slot(2)["version"] == "1.0.3", what="the new version in its slot")

    def test_an_unpack_that_got_no_thread_is_tried_again_after_another_book_is_paused(self):
        """A machine out of threads when book 1's package is whole: its unpack
        waits first in line, and only the poll tries it again. A download of
        book 2 started and paused meanwhile must leave the poll running: book 1
        is unpacked once threads can be had, without a click."""
        refuse = os.path.join(self.folder.root, "refuse-threads")
        self.send_packages_in("by01", 300)
        self.open_main_window(env={"LD_PRELOAD": self.shim("refuse_threads.so"),
                                   "VELQUIN_TEST_REFUSE_THREADS": refuse})
        self.start_download(1)
        self.started_download(1)
        open(refuse, "w").close()
        self.server.admin("/admin/package-rate?bytesPerSecond=0")
        e2e.wait_for(lambda: os.path.exists(refuse + ".refused"), what="book 1's unpack refused a thread")

        self.send_packages_in("by02", 300)
        self.start_download(2)
        gid = self.started_download(2)
        self.click_and_wait(2, "download_busy", lambda: self.aria2_status(gid).get("status") == "paused",
                            "the pause of book 2")
        self.assertEqual(self.item(1)["state"], "Downloaded")  # as book 2's start saved it
        os.remove(refuse)
        e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", what="book 1 unpacked")
        self.close_main_window()
        self.assertTrue(os.listdir(self.book_folder(1)))
        self.assertNotIn("by01.7z", self.downloaded_files())


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(root, name)) for root, _, files in os.walk(folder)
               for name in files if not os.path.islink(os.path.join(root, name)))


if __name__ == "__main__":
    import unittest
    unittest.main()
