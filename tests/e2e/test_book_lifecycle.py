"""Books across shut-downs and restarts: a client that quits, closes or is
killed while a big package unpacks, books left Downloaded by an earlier run
(with or without their package), and a book that finishes while another one
unpacks. The packages are made here and laid where the engine would have
left them, with the download list as an earlier run saved it."""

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


class UnpackLifecycleTest(BookTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.packages = tempfile.mkdtemp(prefix="velquin-packages-")
        cls.package_files = {}
        for name, *size in (BIG_PACKAGE, SMALL_PACKAGE):
            cls.package_files[name] = books.make_package(os.path.join(cls.packages, name), *size)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.packages, ignore_errors=True)
        super().tearDownClass()

    def leave_downloaded(self, packages):
        """The list of a run that finished these downloads ({k: package
        name}); a package named None is not in KJ_DowndLoads."""
        downloads = self.folder.file("KJ_DowndLoads")
        os.makedirs(downloads, exist_ok=True)
        items = {}
        for k, name in packages.items():
            archive = os.path.join(downloads, name or f"gone{k}.7z")
            if name:
                shutil.copy(os.path.join(self.packages, name), archive)
            items[k] = {"state": "Downloaded", "path": archive, "gid": f"{k:016x}"}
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


if __name__ == "__main__":
    import unittest
    unittest.main()
