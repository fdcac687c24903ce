"""Where the program folder lies: the free space is that of the file system
holding the program, wherever it was started from, and a book opens in its
own cache folder however long the program folder's path."""

import os
import shutil
import subprocess

import e2e_support as e2e
from test_books import AREA, BookTestCase


class LowDiskSpaceTest(BookTestCase):
    def small_file_system(self):
        small = os.path.join(self.folder.root, "small")
        os.makedirs(small)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=48m", "tmpfs", small],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        self.addCleanup(subprocess.run, ["umount", "-l", small])
        return small

    def test_the_space_is_measured_where_the_program_lies_not_where_it_was_started(self):
        small = self.small_file_system()
        big = self.folder.path
        moved = os.path.join(small, "by")
        shutil.copytree(self.folder.path, moved, symlinks=True)
        for program_on_small_disk in (True, False):
            with self.subTest(program_on_small_disk=program_on_small_disk):
                self.folder.path = moved if program_on_small_disk else big
                self.open_main_window(cwd=self.folder.root if program_on_small_disk else small)
                if program_on_small_disk:
                    self.click_until(1, "download_idle", lambda: e2e.visible_windows("MsgWnd"),
                                     "the box that says the disk is full")
                    e2e.screenshot(e2e.wait_window("MsgWnd"), AREA, "disk-full")
                    self.assertNotEqual(self.item(1).get("state"), "Downloading")
                    self.assertEqual(self.downloaded_files(), [])
                else:
                    self.click_until(1, "download_idle",
                                     lambda: self.item(1).get("gid", "error") != "error",
                                     "the download to start")
                    self.assertEqual(e2e.visible_windows("MsgWnd"), [])
                self.client.stop()


# Program folders (with their trailing backslash) at and past the length
# where the viewer's 260-character cache path was cut: the book opened, and
# the folder that the cut made of its cache folder.
LONG_PROGRAM_FOLDERS = [
    (246, 10, "book1"),
    (247, 3, "book"),
]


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

    def test_a_book_opens_in_its_own_cache_folder_whatever_the_program_folders_length(self):
        for length, k, cut in LONG_PROGRAM_FOLDERS:
            with self.subTest(length=length):
                self.folder = self.program_folder_of_length(length)
                e2e.write_plain_user_record(self.folder, *e2e.TEACHER)
                self.open_main_window()
                self.click_until(k, "book", lambda: e2e.visible_windows("BookBrowser"),
                                 f"book {k} opened")
                e2e.wait_for(lambda: self.folder.exists("MyCaChe", f"book{k}"), 60,
                             f"the cache folder of book {k}")
                self.assertFalse(self.folder.exists("MyCaChe", cut))
                self.client.stop()



if __name__ == "__main__":
    import unittest
    unittest.main()
