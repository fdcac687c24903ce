"""The keyboard goes where a desktop user expects it, on a bare display and
under a window manager: a window that is shown (a dialog, a box) takes it,
Escape closes the help and information windows, Return confirms the confirm
box, Ctrl+A in a field selects its text, and a closed dialog gives the
keyboard back to the main window. Nothing moves the X input focus but the
program and real input (XTest)."""

import subprocess
import unittest

from e2e_support import (MAIN_WINDOW, MENU, SIGN_IN, TEACHER, ClientTestCase, click, click_control,
                         press, sign_in, type_text, visible_windows, wait_for, wait_no_window,
                         wait_window, xdotool)

FOCUS_TIMEOUT = 60
# A point of the main window's footer that the centred dialogs leave free.
MAIN_WINDOW_BESIDE_DIALOGS = (30, 660)


def focused_window():
    """The X window that has the keyboard."""
    out = xdotool("getwindowfocus", "-f", check=False)
    return int(out) if out.isdigit() else None


def wait_focus(window, what):
    wait_for(lambda: focused_window() == window, FOCUS_TIMEOUT, what)


class Openbox:
    """A light window manager on the test's display."""

    def __init__(self):
        self.process = None

    def start(self):
        self.process = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        wait_for(self.managing, FOCUS_TIMEOUT, "openbox to manage the display")
        return self

    @staticmethod
    def managing():
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                             text=True).stdout
        return "window id" in out

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait()
            self.process = None


class KeyboardCases:
    """The cases, run on a bare display and under a window manager."""

    def signed_in(self):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), *TEACHER)
        main = wait_window("pMainUi")
        wait_focus(main, "the main window to take the keyboard when it shows")
        return client, main

    def open_from_menu(self, main, item, title):
        click_control(main, MAIN_WINDOW, "function")
        click_control(wait_window("pMenu"), MENU, item)
        window = wait_window(title)
        wait_focus(window, "%s to take the keyboard" % title)
        return window

    def close_program(self, client, main):
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(30), 0)

    def test_escape_closes_help_and_info_and_the_main_window_gets_the_keyboard_back(self):
        client, main = self.signed_in()
        for item, title in (("help", "pHelpDlg"), ("message", "pInfoDlg")):
            with self.subTest(title):
                window = self.open_from_menu(main, item, title)
                # A click on the main window under it leaves the keyboard
                # with the open window.
                click(main, *MAIN_WINDOW_BESIDE_DIALOGS)
                wait_focus(window, "%s to keep the keyboard" % title)
                press("Escape")
                wait_no_window(title)
                wait_focus(main, "the main window to get the keyboard back from %s" % title)
        self.assertEqual(visible_windows("pMainUi"), [main])
        self.close_program(client, main)

    def test_return_confirms_the_confirm_box_and_escape_cancels_it(self):
        client, main = self.signed_in()
        self.open_from_menu(main, "exit", "msgwnd2")
        press("Escape")
        wait_no_window("msgwnd2")
        wait_focus(main, "the main window to get the keyboard back from the box")
        self.assertEqual(visible_windows("pMainUi"), [main])

        self.open_from_menu(main, "exit", "msgwnd2")
        press("Return")
        # Signed out: the sign-in window in the main window's place, with
        # the keyboard.
        sign_in_window = wait_window("pSignIn")
        wait_no_window("pMainUi")
        wait_focus(sign_in_window, "the sign-in window to take the keyboard")
        click_control(sign_in_window, SIGN_IN, "closebtn")
        self.assertEqual(client.wait_exit(30), 0)

    def test_ctrl_a_then_typing_replaces_the_text_of_a_field(self):
        client = self.start_client()
        window = wait_window("pSignIn")
        wait_focus(window, "the sign-in window to take the keyboard when it shows")
        for field, typed, meant in (("id", "somebody", TEACHER[0]), ("password", "wrong", TEACHER[1])):
            click_control(window, SIGN_IN, field)
            type_text(typed)
            press("ctrl+a")
            type_text(meant)
        click_control(window, SIGN_IN, "sign")
        # Only the demo teacher's own name and password sign in.
        main = wait_window("pMainUi")
        wait_focus(main, "the main window to take the keyboard")
        self.close_program(client, main)


class KeyboardWithoutWindowManagerTest(KeyboardCases, ClientTestCase):
    pass


class KeyboardUnderOpenboxTest(KeyboardCases, ClientTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.window_manager = Openbox().start()
        except BaseException:
            super().tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.window_manager.stop()
        super().tearDownClass()


if __name__ == "__main__":
    unittest.main()
