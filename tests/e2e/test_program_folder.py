"""Where the program folder lies: the free space is that of the file system
holding the program, wherever it was started from; a book is fetched and
opens in its own cache folder however long the program folder's path, or
the client says that the path is too long, and never takes another folder."""

import os
import shutil
import urllib.request

import books_support as books
import e2e_support as e2e
from test_books import AREA, BookTestCase


class LowDiskSpaceTest(BookTestCase):
    def test_the_space_is_measured_where_the_program_lies_not_where_it_was_started(self):
        small = books.mount_small_file_system(self, os.path.join(self.folder.root, "small"), 48)
        big = self.folder.path
        moved = os.path.join(small, "by")
        shutil.copytree(self.folder.path, moved, symlinks=True)
        for program_on_small_disk in (True, False):
            with self.subTest(program_on_small_disk=program_on_small_disk):
                self.folder.path = moved if program_on_small_disk else big
                self.open_main_window(cwd=self.folder.root if program_on_small_disk else small)
                if program_on_small_disk:
                    self.click_and_wait(1, "download_idle", lambda: e2e.visible_windows("MsgWnd"),
                                        "the box that says the disk is full")
                    e2e.screenshot(e2e.wait_window("MsgWnd"), AREA, "disk-full")
                    self.assertNotEqual(self.item(1).get("state"), "Downloading")
                    self.assertEqual(self.downloaded_files(), [])
                else:
                    self.start_download(1)
                    self.assertEqual(e2e.visible_windows("MsgWnd"), [])
                self.client.stop()


# Program folders (Windows form, with their trailing backslash) where a path
# that the client makes passes 259 characters, the most that the file calls
# take: whether book 1 is fetched (else a box refuses its download), the
# book then opened, and the folder, if any, that a path cut at 260 made of
# its cache folder.
# - 54/55: the deepest files of a book's package (MyCaChe\book1\ and 191
#   characters of the browser's cache records) reach 260 characters; the
#   unpack writes them whatever their length.
# - 228/229: the download list's temporary file passes 259 from 229 on: the
#   list could not be saved nor a book unpacked, so no download starts.
# - 246/247: the viewer's cache path was cut here, to book1 and to book.
# (At 300 the program's own path is too long: see the test below.)
LONG_PROGRAM_FOLDERS = [
    (54, True, 1, None),
    (55, True, 1, None),
    (228, True, 1, None),
    (229, False, 10, None),
    (246, False, 10, "book1"),
    (247, False, 3, "book"),
]


# The close button of the client's message window.
MESSAGE_BOX_CLOSE = e2e.skins.centre("msg.xml", "closebtn")


def all_files(folder):
    return {os.path.join(root, name) for root, _, files in os.walk(folder) for name in files}


class LongProgramFolderTest(BookTestCase):
    def program_folder_of_length(self, length):
        """A program folder whose Windows form ("Z:" + path + "\\") has
        length characters."""
        probe = e2e.ProgramFolder("by")
        self.addCleanup(probe.remove)
        missing = length - len("Z:" + probe.path + "\\")
        shutil.rmtree(probe.path)
        parts, left = [], missing
        while left > 0:
            part = min(left, 100)
            parts.append("x" * (part - 1))  # and its separator
            left -= part
        probe.path = os.path.join(probe.root, *parts, "by")
        shutil.copytree(e2e.DIST_DIR, probe.path, symlinks=True)
        self.assertEqual(len("Z:" + probe.path + "\\"), length)
        return probe

    def package_files(self, book):
        """The files of the book's package as the demo server sends it."""
        archive = os.path.join(self.folder.root, book + ".7z")
        urllib.request.urlretrieve(f"{e2e.BASE_URL}/packages/{book}.7z", archive)
        return books.package_files(archive)

    def test_a_book_is_fetched_or_refused_and_opens_in_its_own_cache_folder(self):
        for length, fetched, k, cut in LONG_PROGRAM_FOLDERS:
            with self.subTest(length=length):
                self.folder = self.program_folder_of_length(length)
                e2e.write_plain_user_record(self.folder, *e2e.TEACHER)
                self.open_main_window()
                if fetched:
                    self.click_and_wait(1, "download_idle", lambda: self.item(1).get("state"),
                                        "download 1")
                    e2e.wait_for(lambda: self.item(1).get("state") == "Unpacked", what="book 1 unpacked")
                    self.assertEqual(books.files_below(self.folder.file("MyCaChe", "book1")),
                                     self.package_files("by01"))
                else:
                    self.click_and_wait(1, "download_idle", lambda: e2e.visible_windows("MsgWnd"),
                                        "the box that says the path is too long")
                    box = e2e.wait_window("MsgWnd")
                    e2e.screenshot(box, AREA, f"program-folder-too-long-{length}")
                    e2e.click(box, *MESSAGE_BOX_CLOSE)
                    e2e.wait_no_window("MsgWnd")
                    self.assertEqual(self.downloaded_files(), [])
                    self.assertEqual(self.item(1).get("state", "NotDownloaded"), "NotDownloaded")
                self.click_and_wait(k, "book", lambda: e2e.visible_windows("BookBrowser"),
                                    f"book {k} opened")
                e2e.wait_for(lambda: self.folder.exists("MyCaChe", f"book{k}"),
                             what=f"the cache folder of book {k}")
                if cut:
                    self.assertFalse(self.folder.exists("MyCaChe", cut))
                self.client.stop()

    def test_a_program_path_too_long_for_the_file_calls_is_refused_at_start(self):
        # Cut at 260 characters, the program's path would name one of the
        # folders above the program folder.
        self.folder = self.program_folder_of_length(300)
        e2e.write_plain_user_record(self.folder, *e2e.TEACHER)
        before = all_files(self.folder.root)
        client = self.start_client()
        box = e2e.wait_window("MsgWnd")
        e2e.screenshot(box, AREA, "program-path-too-long")
        self.assertEqual(e2e.windows.visible_titles(), ["MsgWnd"])
        e2e.click(box, *MESSAGE_BOX_CLOSE)
        self.assertEqual(client.wait_exit(), 0)
        self.assertEqual(e2e.download_utilities(self.folder), [])
        # Nothing written as the client's own anywhere: only the harness's
        # logs and the window registry are new.
        harness = (os.path.join(self.folder.root, "debug-"), os.path.join(self.folder.root, "stderr-"),
                   self.folder.runtime_dir + os.sep)
        self.assertEqual([path for path in all_files(self.folder.root) - before
                          if not path.startswith(harness)], [])



if __name__ == "__main__":
    import unittest
    unittest.main()
