"""Bad input: a courseware server that answers garbage or not at all,
damaged record files, and credentials with awkward characters."""

import http.server
import os
import socketserver
import threading

from e2e_support import (CONFIRM_BOX, Client, ClientTestCase, HTTP_PORT, MAIN_WINDOW,
                         DisplayTestCase, ProgramFolder, SIGN_IN, TEACHER, click_control,
                         require_display, screenshot, servers, sign_in, user_record_fields,
                         visible_windows, wait_no_window, wait_window)

HTML_ERROR = b"<html><head><title>500</title></head><body>Internal Server Error</body></html>"
REPLIES = {
    "garbage": b"\x00\xff{{[[\"success\"::tru",
    "empty": b"",
    "html error page": HTML_ERROR,
    "10 MB": b"x" * (10 * 1024 * 1024),
}


class BadServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    """Answers every request on the courseware port with one bad reply; the
    probe ("/") gets a plain page so the client counts the network as up.
    With reply None it accepts and never answers."""

    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, reply):
        self.reply = reply
        self.release = threading.Event()
        super().__init__(("127.0.0.1", HTTP_PORT), BadHandler)


class BadHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self):
        if self.server.reply is None:
            self.server.release.wait(120)
            return
        body = b"ok" if self.path == "/" else self.server.reply
        status = 500 if self.server.reply is HTML_ERROR and self.path != "/" else 200
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = answer
    do_POST = answer


class BadServerTest(DisplayTestCase):

    def setUp(self):
        require_display(self)

    def run_server(self, reply):
        server = BadServer(reply)
        thread = threading.Thread(target=servers.serve_promptly, args=(server,), daemon=True)
        thread.start()

        def stop():
            server.release.set()
            server.shutdown()
            server.server_close()
        self.addCleanup(stop)

    def test_bad_replies_to_the_sign_in_give_the_connection_box_and_keep_the_window(self):
        for label, reply in REPLIES.items():
            with self.subTest(label):
                self.run_server(reply)
                try:
                    self.sign_in_is_refused_with_the_connection_box()
                finally:
                    self.doCleanups()

    def sign_in_is_refused_with_the_connection_box(self):
        folder = ProgramFolder()
        self.addCleanup(folder.remove)
        client = Client(folder).start()
        self.addCleanup(client.stop)
        window = wait_window("pSignIn")
        sign_in(window, *TEACHER)
        box = wait_window("msgwnd2")
        click_control(box, CONFIRM_BOX, "confirm_btn")
        wait_no_window("msgwnd2")
        self.assertEqual(visible_windows("pSignIn"), [window])
        self.assertFalse(folder.exists("userCfg.dat"))
        click_control(window, SIGN_IN, "closebtn")
        self.assertEqual(client.wait_exit(), 0)

    def test_a_server_that_never_answers_leaves_the_client_usable_after_the_time_outs(self):
        self.run_server(None)
        folder = ProgramFolder()
        self.addCleanup(folder.remove)
        client = Client(folder).start()
        self.addCleanup(client.stop)
        # The probe times out at start (no update check), and again at the
        # click: the toast says the network is not available.
        window = wait_window("pSignIn")
        sign_in(window, *TEACHER)
        wait_window("notice")
        wait_no_window("notice")
        click_control(window, SIGN_IN, "closebtn")
        self.assertEqual(client.wait_exit(), 0)


class DamagedFilesTest(ClientTestCase):

    def test_damaged_record_files_are_read_as_far_as_they_go(self):
        # A clientVer.dat cut before its version field holds no version: any
        # version the server names is newer, so the update is offered.
        cases = [
            ("userCfg.dat cut inside the password", "userCfg.dat", 700, False),
            ("userCfg.dat empty", "userCfg.dat", 0, False),
            ("clientVer.dat cut before the version", "clientVer.dat", 33, True),
            ("notice file cut", "teacher_msg.dat", 50, False),
        ]
        for label, name, size, update_offered in cases:
            with self.subTest(label):
                client = self.start_client()
                sign_in(wait_window("pSignIn"), *TEACHER, save_password=True)
                click_control(wait_window("pMainUi"), MAIN_WINDOW, "closebtn")
                self.assertEqual(client.wait_exit(), 0)
                if name == "clientVer.dat":
                    self.folder.write_client_version("1.0.0")
                with open(self.folder.file(name), "r+b") as damaged:
                    damaged.truncate(size)
                client = self.start_client()
                if update_offered:
                    click_control(wait_window("msgwnd2"), CONFIRM_BOX, "cancel_btn")
                window = wait_window("pSignIn")
                sign_in(window, *TEACHER)
                main = wait_window("pMainUi")
                click_control(main, MAIN_WINDOW, "closebtn")
                self.assertEqual(client.wait_exit(), 0)
                self.assertEqual(user_record_fields(self.folder)[0], "teacher")
                if name == "clientVer.dat":
                    os.remove(self.folder.file(name))


class AwkwardCredentialsTest(ClientTestCase):

    def test_chinese_name_and_a_password_with_quotes_percent_plus_ampersand_and_blank(self):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), "张老师", 'q"u%o+t&e 1')
        main = wait_window("pMainUi")
        screenshot(main, "e2e", "main_awkward_credentials")
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)
        self.assertEqual(user_record_fields(self.folder)[0], "张老师")
