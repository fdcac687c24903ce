"""The main window's menu, the help and information windows it opens, and
the notice behind the mail button with its red dot."""

from e2e_support import (ClientTestCase, MAIN_WINDOW, MENU, TEACHER, click, click_control, press,
                         screenshot, sign_in, skins, visible_windows, wait_no_window, wait_window,
                         window_geometry, xdotool)

# The close button of the help and information windows (help.xml and
# info.xml lay it out alike), and of the message window that shows the notice.
SMALL_WINDOW_CLOSE = skins.centre("help.xml", "closebtn")
MESSAGE_WINDOW_CLOSE = skins.centre("msg.xml", "closebtn")
# The read flag of the notice file: after the title (20 UTF-16 units), the
# id (20) and the content (1024).
NOTICE_READ_FLAG_OFFSET = (20 + 20 + 1024) * 2


def notice_read_flag(folder, user):
    with open(folder.file(user + "_msg.dat"), "rb") as notice:
        data = notice.read()
    return data[NOTICE_READ_FLAG_OFFSET:NOTICE_READ_FLAG_OFFSET + 2].decode("utf-16-le")


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def main_window_picture(main, name):
    """The main window as drawn with the pointer off it (no hover marks)."""
    xdotool("mousemove", "0", "0")
    return read_file(screenshot(main, "e2e", name))


def escape(window):
    """Escape pressed in the window, which gets the keyboard first as a
    window manager would give it (the test display has none)."""
    xdotool("windowfocus", "--sync", window)
    press("Escape")


class MenuWindowsTest(ClientTestCase):

    def signed_in(self):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), *TEACHER)
        main = wait_window("pMainUi")
        screenshot(main, "e2e", "main_for_menu")
        return client, main

    def open_menu(self, main):
        click_control(main, MAIN_WINDOW, "function")
        menu = wait_window("pMenu")
        screenshot(menu, "e2e", "menu_open")
        return menu

    def test_menu_opens_at_its_point_and_its_items_open_help_and_information(self):
        client, main = self.signed_in()
        menu = self.open_menu(main)
        main_x, main_y, _, _ = window_geometry(main)
        self.assertEqual(window_geometry(menu)[:2], (main_x + 882, main_y + 543))

        cases = [("help", "pHelpDlg", "help_window", escape),
                 ("message", "pInfoDlg", "info_window", lambda w: click(w, *SMALL_WINDOW_CLOSE))]
        for item, title, picture, close in cases:
            with self.subTest(item):
                menu = visible_windows("pMenu")[-1] if visible_windows("pMenu") else self.open_menu(main)
                click_control(menu, MENU, item)
                window = wait_window(title)
                # The window took the focus from the menu, which closed.
                wait_no_window("pMenu")
                screenshot(window, "e2e", picture)
                close(window)
                wait_no_window(title)
        self.assertTrue(client.running())
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_a_quick_double_click_on_an_item_opens_one_window(self):
        client, main = self.signed_in()
        menu = self.open_menu(main)
        xdotool("mousemove", "--window", menu, *MENU["help"])
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        help_window = wait_window("pHelpDlg")
        self.assertEqual(len(visible_windows("pHelpDlg")), 1)
        escape(help_window)
        wait_no_window("pHelpDlg")
        # A second command would have been handled before the menu that
        # opens now: no second help window came.
        self.open_menu(main)
        self.assertEqual(visible_windows("pHelpDlg"), [])
        click(main, 400, 660)  # elsewhere: the menu goes
        wait_no_window("pMenu")
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_reading_the_notice_takes_the_red_dot_away_for_good(self):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), *TEACHER, save_password=True, automatic=True)
        main = wait_window("pMainUi")
        unread = main_window_picture(main, "main_notice_unread")
        self.assertEqual(notice_read_flag(self.folder, "teacher"), "0")

        click_control(main, MAIN_WINDOW, "msg")
        notice = wait_window("MsgWnd")
        screenshot(notice, "e2e", "notice_window")
        click(notice, *MESSAGE_WINDOW_CLOSE)
        wait_no_window("MsgWnd")
        self.assertEqual(notice_read_flag(self.folder, "teacher"), "1")
        read = main_window_picture(main, "main_notice_read")
        self.assertNotEqual(read, unread)
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

        # The next start signs in by itself and shows the notice as read.
        client = self.start_client()
        main = wait_window("pMainUi")
        self.assertEqual(main_window_picture(main, "main_notice_read_after_restart"), read)
        self.assertEqual(notice_read_flag(self.folder, "teacher"), "1")
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)


if __name__ == "__main__":
    import unittest
    unittest.main()
