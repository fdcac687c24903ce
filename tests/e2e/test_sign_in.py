"""Signing in through the real sign-in window, remembered users, the
automatic sign-in and the registration page."""

import os

from e2e_support import (ClientTestCase, MAIN_WINDOW, SIGN_IN, TEACHER, click_control, press,
                         replace_text, screenshot, sign_in, type_text, user_record_fields,
                         visible_windows, wait_for, wait_no_window, wait_page, wait_window,
                         write_plain_user_record)


class SignInTest(ClientTestCase):

    def test_typed_sign_in_shows_the_main_window_and_closes_cleanly(self):
        client = self.start_client()
        window = wait_window("pSignIn")
        screenshot(window, "e2e", "sign_in")
        sign_in(window, *TEACHER)
        main = wait_window("pMainUi")
        wait_no_window("pSignIn")
        screenshot(main, "e2e", "main_by")
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)
        # Signed in with both boxes unticked: the record is still written,
        # with the password protected.
        name, password, save_pass, direct_use = user_record_fields(self.folder)[:4]
        self.assertEqual((name, save_pass, direct_use), ("teacher", "false", "false"))
        with open(self.folder.file("userCfg.dat"), "rb") as record:
            self.assertNotIn(TEACHER[1].encode("utf-16-le"), record.read())

    def test_refused_sign_ins_keep_the_window_and_write_nothing(self):
        cases = [
            ("unknown user", "nobody", "demo123"),
            ("wrong password", "teacher", "wrong"),
            ("blank inside the name", "tea cher", "demo123"),
            ("empty password", "teacher", ""),
        ]
        client = self.start_client()
        window = wait_window("pSignIn")
        for label, user, password in cases:
            with self.subTest(label):
                sign_in(window, user, password)
                toast = wait_window("notice")
                screenshot(toast, "e2e", "sign_in_refused_" + label.replace(" ", "_"),
                           passing=True)
                wait_no_window("notice")
                self.assertEqual(visible_windows("pSignIn"), [window])
                self.assertFalse(self.folder.exists("userCfg.dat"))
                # Empty the fields for the next case.
                click_control(window, SIGN_IN, "closebtn")
                self.assertEqual(client.wait_exit(), 0)
                client = self.start_client()
                window = wait_window("pSignIn")
        click_control(window, SIGN_IN, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_remembered_automatic_sign_in_skips_the_window_at_the_next_start(self):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), *TEACHER, save_password=True, automatic=True)
        click_control(wait_window("pMainUi"), MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)
        self.assertEqual(user_record_fields(self.folder)[2:4], ["true", "true"])
        self.assertEqual(os.stat(self.folder.file("userCfg.dat")).st_size, 4160)

        client = self.start_client()
        seen_sign_in = []
        main = wait_for(lambda: seen_sign_in.extend(visible_windows("pSignIn")) or
                        (visible_windows("pMainUi") or [None])[0], what="the main window")
        self.assertEqual(seen_sign_in, [])
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_a_remembered_user_that_no_longer_signs_in_gets_the_sign_in_window(self):
        cases = [
            ("password changed on the server", "teacher", "old-password", "true"),
            ("automatic flag in other letter case", "teacher", "demo123", "True"),
        ]
        for label, user, password, direct_use in cases:
            with self.subTest(label):
                write_plain_user_record(self.folder, user, password, direct_use=direct_use)
                client = self.start_client()
                window = wait_window("pSignIn")
                self.assertEqual(visible_windows("pMainUi"), [])
                click_control(window, SIGN_IN, "closebtn")
                self.assertEqual(client.wait_exit(), 0)

    def test_escape_leaves_the_window_and_the_fields_keep_their_keys(self):
        client = self.start_client()
        window = wait_window("pSignIn")
        click_control(window, SIGN_IN, "id")
        press("Escape")
        self.assertEqual(visible_windows("pSignIn"), [window])
        # Backspace and the other editing keys still reach the field.
        type_text("teacherx")
        press("BackSpace")
        replace_text(window, SIGN_IN, "password", TEACHER[1])
        click_control(window, SIGN_IN, "sign")
        click_control(wait_window("pMainUi"), MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_blanks_around_the_name_are_trimmed(self):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), "  teacher  ", TEACHER[1])
        click_control(wait_window("pMainUi"), MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)
        self.assertEqual(user_record_fields(self.folder)[0], "teacher")


class RegistrationTest(ClientTestCase):

    # The demo server's registration page (tools/demo-server/data/pages/register.html).
    PAGE = {"name": (170, 104), "password": (170, 168), "register": (66, 220)}

    def test_a_registration_in_the_page_window_fills_the_sign_in_fields(self):
        client = self.start_client()
        window = wait_window("pSignIn")
        click_control(window, SIGN_IN, "regist")
        page = wait_window("MyBrowser")
        wait_page(page, "page_window_register")
        click_control(page, self.PAGE, "name")
        type_text("newteacher")
        click_control(page, self.PAGE, "password")
        type_text("pw 1+&")
        click_control(page, self.PAGE, "register")
        wait_no_window("MyBrowser")
        screenshot(window, "e2e", "sign_in_after_registration")
        # The fields hold the new user; signing in needs only the click.
        click_control(window, SIGN_IN, "sign")
        main = wait_window("pMainUi")
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)
        self.assertEqual(user_record_fields(self.folder)[0], "newteacher")
