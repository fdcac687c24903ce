"""Links that another user of a shared program folder plants at the record
files' names, or at the name the download list's save writes first: signing
in, the notice check and closing the main window save every record as a
file of its own and write nothing through a link."""

import os
import shutil
import tempfile
import unittest

from e2e_support import MAIN_WINDOW, TEACHER, ClientTestCase, click_control, sign_in, wait_window
from velquin_e2e.planted_links import (HARD_LINK, SYMLINK_TO_FILE, SYMLINK_TO_MISSING_FILE,
                                       PlantedLink, plain_file_size)

LIST = ("Resources", "Config", "config.dat")
LIST_TEMPORARY = ("Resources", "Config", "config.dat.tmp")

# The name a link is planted at, and the record file that must hold the
# record afterwards with its size.
RECORDS = [
    (("userCfg.dat",), ("userCfg.dat",), 4160),
    (("teacher_msg.dat",), ("teacher_msg.dat",), 2192),
    (LIST_TEMPORARY, LIST, 43856),
]


class RecordFileLinkTest(ClientTestCase):

    def test_saves_replace_links_and_never_write_through_them(self):
        for kind in (SYMLINK_TO_FILE, SYMLINK_TO_MISSING_FILE, HARD_LINK):
            with self.subTest(kind):
                elsewhere = tempfile.mkdtemp(prefix="velquin-elsewhere-")
                self.addCleanup(shutil.rmtree, elsewhere)
                links = [PlantedLink(self.folder.file(*at), kind, elsewhere)
                         for at, _, _ in RECORDS]
                client = self.start_client()
                sign_in(wait_window("pSignIn", 60), *TEACHER, save_password=True)
                click_control(wait_window("pMainUi", 60), MAIN_WINDOW, "closebtn")
                self.assertEqual(client.wait_exit(30), 0)

                for link, (_, record, size) in zip(links, RECORDS):
                    self.assertTrue(link.target_untouched(), link.at)
                    self.assertEqual(plain_file_size(self.folder.file(*record)), size, record)
                # The link planted at the temporary's name went, as a crash's leftover does.
                self.assertEqual(os.listdir(self.folder.file(*LIST[:-1])), ["config.dat"])


if __name__ == "__main__":
    unittest.main()
