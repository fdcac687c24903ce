"""The main window's messages: forced sign-out from the push service, the
push connection's failures, signing out through the menu, the school page,
and keys and clicks that must change nothing."""

import json
import os

from e2e_support import (CONFIRM_BOX, ClientTestCase, MAIN_WINDOW, MENU, SIGN_IN, TEACHER,
                         click_control, press, screenshot, sign_in, type_text, user_record_fields,
                         visible_windows, wait_for, wait_no_window, wait_page, wait_window,
                         window_geometry, xdotool)


class MainWindowTest(ClientTestCase):

    def push_sessions(self):
        return json.loads(self.server.admin("/admin/push-sessions", method="GET"))

    def signed_in_client(self, **sign_in_options):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), *TEACHER, **sign_in_options)
        main = wait_window("pMainUi")
        wait_for(lambda: any(s["name"] == "teacher" for s in self.push_sessions()),
                 what="the push login")
        return client, main

    def test_forced_sign_out_shows_its_box_and_closes_the_client(self):
        client, _ = self.signed_in_client()
        self.server.admin("/admin/logout?user=teacher")
        box = wait_window("msgwnd2")
        screenshot(box, "e2e", "forced_sign_out")
        click_control(box, CONFIRM_BOX, "confirm_btn")
        self.assertEqual(client.wait_exit(), 0)

    def test_push_service_gone_reports_once_and_closes_unless_a_book_is_cached(self):
        cases = [("no cached book", None, True), ("book3 cached", "book3", False)]
        for label, cached_book, closes in cases:
            with self.subTest(label):
                if cached_book:
                    os.makedirs(self.folder.file("MyCaChe", cached_book), exist_ok=True)
                client, main = self.signed_in_client()
                self.server.admin("/admin/push-stop")
                try:
                    box = wait_window("msgwnd2")
                    screenshot(box, "e2e", "push_connection_failed")
                    click_control(box, CONFIRM_BOX, "confirm_btn")
                    if closes:
                        self.assertEqual(client.wait_exit(), 0)
                    else:
                        wait_no_window("msgwnd2")
                        # The later failures and the final give-up show nothing.
                        self.assertEqual(visible_windows("msgwnd2"), [])
                        self.assertTrue(client.running())
                        click_control(main, MAIN_WINDOW, "closebtn")
                        self.assertEqual(client.wait_exit(), 0)
                finally:
                    self.server.admin("/admin/push-start")

    def test_sign_out_through_the_menu_returns_to_a_cleared_sign_in_window(self):
        client, main = self.signed_in_client(save_password=True, automatic=True)
        click_control(main, MAIN_WINDOW, "function")
        menu = wait_window("pMenu")
        screenshot(menu, "e2e", "menu")
        click_control(menu, MENU, "exit")
        box = wait_window("msgwnd2")
        click_control(box, CONFIRM_BOX, "confirm_btn")
        sign_in_window = wait_window("pSignIn")
        wait_no_window("pMainUi")
        wait_for(lambda: not self.push_sessions(), what="the push connection to stop")
        screenshot(sign_in_window, "e2e", "sign_in_after_sign_out")
        # The boxes were unticked and the password emptied; signing in again
        # writes that choice and starts a new push connection.
        click_control(sign_in_window, SIGN_IN, "password")
        type_text(TEACHER[1])
        click_control(sign_in_window, SIGN_IN, "sign")
        main = wait_window("pMainUi")
        wait_for(lambda: self.push_sessions(), what="a new push login")
        fields = user_record_fields(self.folder)
        self.assertEqual((fields[0], fields[2], fields[3]), ("teacher", "false", "false"))
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_escape_and_a_caption_double_click_change_nothing(self):
        client, main = self.signed_in_client()
        geometry = window_geometry(main)
        xdotool("mousemove", "--window", main, 500, 660)
        xdotool("click", "1")  # the footer takes the focus
        press("Escape")
        xdotool("mousemove", "--window", main, 600, 20)
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        self.assertEqual(visible_windows("pMainUi"), [main])
        self.assertEqual(window_geometry(main), geometry)
        self.assertTrue(client.running())
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_sign_out_cancelled_keeps_the_user_signed_in(self):
        client, main = self.signed_in_client()
        click_control(main, MAIN_WINDOW, "function")
        click_control(wait_window("pMenu"), MENU, "exit")
        click_control(wait_window("msgwnd2"), CONFIRM_BOX, "cancel_btn")
        wait_no_window("msgwnd2")
        self.assertEqual(visible_windows("pMainUi"), [main])
        self.assertTrue(self.push_sessions())
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)


class SchoolChoiceTest(ClientTestCase):

    # The demo server's school page (tools/demo-server/data/pages/school.html).
    PAGE = {"Riverside Primary": (185, 135), "close": (67, 192)}

    def open_school_page(self, main):
        logged = len(self.server.log())
        click_control(main, MAIN_WINDOW, "schoolName")
        page = wait_window("MyBrowser")
        wait_for(lambda: "/pages/bridge.js" in self.server.log()[logged:], what="the school page")
        wait_page(page, "page_window_school_choice")
        return page

    def test_a_school_chosen_in_the_page_changes_the_name_and_logo(self):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), *TEACHER)
        main = wait_window("pMainUi")
        picture = self.folder.file("Resources", "skins", "pictures", "teacher.jpg")
        with open(picture, "rb") as first_school:
            first_picture = first_school.read()

        # Closing the page changes nothing.
        click_control(self.open_school_page(main), self.PAGE, "close")
        wait_no_window("MyBrowser")
        with open(picture, "rb") as unchanged:
            self.assertEqual(unchanged.read(), first_picture)

        page = self.open_school_page(main)
        screenshot(page, "e2e", "page_window_school")
        click_control(page, self.PAGE, "Riverside Primary")
        wait_no_window("MyBrowser")
        with open(picture, "rb") as second_school:
            self.assertNotEqual(second_school.read(), first_picture)
        screenshot(main, "e2e", "main_after_school_change")
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)
