"""A pipe planted at a record file's name: nobody writes to it, so a reader
would wait for ever. The client must start, sign in and show its main
window as it does when the file cannot be read."""

import os
import unittest

from e2e_support import (CONFIRM_BOX, MAIN_WINDOW, TEACHER, ClientTestCase, click_control,
                         sign_in, wait_window)


class RecordFilePipeTest(ClientTestCase):

    def test_a_pipe_at_a_record_file_s_name_reads_as_an_unreadable_file(self):
        # clientVer.dat exists but cannot be read: its version is empty, so any
        # version the server names is newer and the update is offered.
        cases = [
            ("download list", ("Resources", "Config", "config.dat"), False),
            ("user record", ("userCfg.dat",), False),
            ("client version", ("clientVer.dat",), True),
            ("notice file", ("teacher_msg.dat",), False),
        ]
        for label, parts, update_offered in cases:
            with self.subTest(label):
                path = self.folder.file(*parts)
                if os.path.lexists(path):
                    os.remove(path)
                os.mkfifo(path)
                try:
                    client = self.start_client()
                    if update_offered:
                        click_control(wait_window("msgwnd2", 60), CONFIRM_BOX, "cancel_btn")
                    sign_in(wait_window("pSignIn", 60), *TEACHER)
                    main = wait_window("pMainUi", 60)
                    click_control(main, MAIN_WINDOW, "closebtn")
                    self.assertEqual(client.wait_exit(30), 0)
                finally:
                    os.remove(path)


if __name__ == "__main__":
    unittest.main()
