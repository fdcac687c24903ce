"""Signing in through the real sign-in window."""

import os
import stat

from e2e_support import (ClientTestCase, SIGN_IN, TEACHER, click, screenshot, sign_in,
                         visible_windows, wait_for, wait_no_window, wait_window)

MAIN_CLOSE = (1154, 32)


class SignInTest(ClientTestCase):

    def test_typed_sign_in_shows_the_main_window_and_closes_cleanly(self):
        client = self.start_client()
        window = wait_window("pSignIn")
        screenshot(window, "e2e", "sign_in")
        sign_in(window, *TEACHER)
        main = wait_window("pMainUi")
        wait_no_window("pSignIn")
        screenshot(main, "e2e", "main_by")
        click(main, *MAIN_CLOSE)
        self.assertEqual(client.wait_exit(30), 0)
        self.assertTrue(self.folder.exists("userCfg.dat"))
