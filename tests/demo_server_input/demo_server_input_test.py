"""The demo courseware server against malformed and hostile requests: each
gets an answer, no handler dies, no password reaches the log, idle
connections are closed, and the server keeps serving."""

import json
import os
import socket
import sys
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "..", "tools", "demo-server")
sys.path.insert(0, os.path.join(HERE, "..", "support"))

from velquin_e2e.servers import DemoServer  # noqa: E402

IDLE_TIMEOUT = 2
LONG_NUMBER = "9" * 5000  # beyond Python's limit for converting text to int


def login_text_block(text, encoding="gbk"):
    data = text.encode(encoding)
    return data + b"\0" * (256 - len(data))


def login_block(user_id, name):
    return login_text_block('{"command":"login","msg":{"userId":"%s","name":"%s"}}_$$\n'
                            % (user_id, name))


def status_of(response):
    words = response.split(b"\r\n", 1)[0].split()
    return int(words[1]) if len(words) >= 2 and words[1].isdigit() else None


class HostileInputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = DemoServer("--idle-timeout", str(IDLE_TIMEOUT), free_ports=True)
        cls.http_port, cls.push_port = cls.server.http_port, cls.server.push_port

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def exchange(self, request):
        """Sends raw bytes; everything the server answers until it closes."""
        with socket.create_connection(("127.0.0.1", self.http_port), timeout=20) as connection:
            connection.sendall(request)
            response = b""
            while True:
                data = connection.recv(65536)
                if not data:
                    return response
                response += data

    def get(self, target, headers=""):
        return self.exchange(("GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n%s\r\n"
                              % (target, headers)).encode("latin-1"))

    def setUp(self):
        self.log_start = self.server.log_size()

    def server_log(self):
        """What the server logged during this test."""
        return self.server.log(self.log_start)

    def assert_still_serving(self, context):
        self.assertEqual(status_of(self.get("/")), 200, context)
        self.assertNotIn("Traceback", self.server_log(), context)

    def test_malformed_numbers_get_a_4xx_and_the_server_keeps_serving(self):
        post = "POST /prepare/tarskmanager!doRegister.action HTTP/1.1\r\nHost: x\r\n%s\r\n"
        cases = [
            (post % "Content-Length: abc\r\n", 400),
            (post % "Content-Length: -5\r\n", 400),
            (post % "Content-Length: 1e3\r\n", 400),
            (post % "Content-Length: 5\r\nContent-Length: 6\r\n", 400),
            (post % ("Content-Length: %s\r\n" % LONG_NUMBER[:30]), 413),
            (post % "Content-Length: 2000000\r\n", 413),
            ("GET /prepare/tarskmanager!getClientUpdate.action?clientVer=1.%s HTTP/1.1\r\n"
             "Host: x\r\n\r\n" % LONG_NUMBER, 400),
            ("GET /pages/common.css HTTP/1.1\r\nRange: bytes=%s-\r\n\r\n" % LONG_NUMBER, 416),
            ("GET /pages/common.css HTTP/1.1\r\nRange: bytes=0-%s\r\n\r\n" % LONG_NUMBER, 206),
            ("GET /pages/common.css HTTP/1.1\r\nRange: bytes=-%s\r\n\r\n" % LONG_NUMBER, 206),
            ("GET /admin/wait-push-login?count=abc HTTP/1.1\r\n\r\n", 400),
            ("GET /admin/wait-push-login?count=%s HTTP/1.1\r\n\r\n" % LONG_NUMBER, 400),
            ("GET /admin/wait-push-login?timeout=inf HTTP/1.1\r\n\r\n", 400),
            ("GET /admin/wait-push-login?timeout=nan HTTP/1.1\r\n\r\n", 400),
            ("GET /admin/wait-push-login?timeout=1e999 HTTP/1.1\r\n\r\n", 400),
            ("GET /admin/wait-push-login?timeout=-1 HTTP/1.1\r\n\r\n", 400),
            ("GET /admin/wait-push-login?timeout=ten HTTP/1.1\r\n\r\n", 400),
            ("GET /books/dm05/%00 HTTP/1.1\r\n\r\n", 404),
            ("GET /a b c HTTP/1.1\r\n\r\n", 400),
        ]
        for request, expected in cases:
            # Connection: close is left out, so a server that misses the
            # malformed part would keep the connection and answer nothing.
            response = self.exchange(request.encode("latin-1"))
            self.assertEqual(status_of(response), expected, request[:80])
            self.assert_still_serving(request[:80])

    def test_path_traversal_reaches_nothing_outside_the_served_files(self):
        targets = [
            "/books/../data/users.json", "/books/dm05/..%2f..%2fusers.json",
            "/books/dm05/%2e%2e/%2e%2e/users.json", "/books/dm05/%2fetc%2fpasswd",
            "/books/..%2f..%2fdata/users.json", "/packages/..%2f..%2fdata%2fusers.json",
            "/packages/%2fetc%2fpasswd%00.7z", "/client/velquin-..%2f..%2f..%2fdata.7z",
            "/pictures/..%2f..%2fdata%2fusers.json", "/pages/..%2fusers.json",
            "/pages/%2fetc%2fpasswd", "/pages/../../data/users.json",
            "/prepare/../data/users.json", "/%2e%2e/data/users.json",
        ]
        for target in targets:
            response = self.get(target)
            self.assertIn(status_of(response), (400, 404), target)
            self.assertNotIn(b"demo123", response, target)
            self.assertNotIn(b"root:", response, target)
        self.assert_still_serving("traversal")

    def test_push_blocks_that_are_not_logins_are_closed_and_logins_go_on(self):
        blocks = [
            login_text_block('{"command":"login","msg":{"userId":",\"name\":\"}}_$$\n'),
            login_text_block('{"command":"login","msg":{"userId":"}}_$$\n'),
            login_text_block('{"command":"login","msg":{"userId":"a","name":"b"}}'),
            b"\xff" * 256,
        ]
        for block in blocks:
            with socket.create_connection(("127.0.0.1", self.push_port), timeout=20) as c:
                c.sendall(block)
                self.assertEqual(c.recv(1024), b"", block[:60])
        _, body = self.admin("/admin/push-sessions")
        logins = len(json.loads(body))
        with socket.create_connection(("127.0.0.1", self.push_port), timeout=20) as c:
            c.sendall(login_block("1001", 'te"acher'))
            self.assertEqual(self.admin(f"/admin/wait-push-login?count={logins + 1}&timeout=10")[1],
                             b'{"arrived":true}')
        self.assert_still_serving("push")

    def admin(self, target):
        response = self.get(target)
        return status_of(response), response.split(b"\r\n\r\n", 1)[1]

    def test_an_empty_user_signs_out_nobody(self):
        with socket.create_connection(("127.0.0.1", self.push_port), timeout=20) as c:
            c.sendall(login_block("77", ""))
            self.admin("/admin/wait-push-login?count=1&timeout=10")
            for target in ("/admin/logout?user=", "/admin/logout"):
                self.assertEqual(self.admin(target)[0], 400, target)
            status, sent = self.admin("/admin/logout?user=77")
            self.assertEqual((status, json.loads(sent)), (200, {"sent": 1}))
            # Only the one sign-out addressed to it arrives.
            message = c.recv(4096)
            self.assertEqual(json.loads(message)["command"], "logout")

    def test_idle_connections_are_closed(self):
        idle = []
        for port in [self.http_port] * 40:
            connection = socket.create_connection(("127.0.0.1", port), timeout=IDLE_TIMEOUT * 10)
            self.addCleanup(connection.close)
            idle.append(connection)
        idle[0].sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")  # a request never finished
        self.assertEqual(status_of(self.get("/")), 200)
        for connection in idle:
            # The server closes it: the read ends with nothing, well before
            # this side's own time-out would end it with an error.
            self.assertEqual(connection.recv(4096), b"")
        self.assert_still_serving("idle")

    def test_no_part_of_a_password_reaches_the_log(self):
        words = ["zq81x", "vv42y", "kk07w"]
        for request in [
            "GET /prepare/tarskmanager!login.action?userName=teacher&password=%s %s %s HTTP/1.1"
            "\r\n\r\n" % tuple(words),
            "GET /prepare/tarskmanager!login.action?password=%s%%20%s&userName=%s HTTP/1.1\r\n\r\n"
            % tuple(words),
            "POST /prepare/tarskmanager!login.action?userName=t&password=%s\"%s HTTP/1.1\r\n"
            "Content-Length: x%s\r\n\r\n" % tuple(words),
        ]:
            self.exchange(request.encode("latin-1"))
        self.assert_still_serving("password")
        log = self.server_log()
        self.assertIn("login.action", log)
        for word in words[:2]:
            self.assertNotIn(word, log)


class PushLoginTimeoutTest(unittest.TestCase):
    def test_connections_that_never_sign_in_are_closed(self):
        sys.path.insert(0, DEMO)
        from velquin_demo.push import PushService

        service = PushService("127.0.0.1", 0)
        service.login_timeout = IDLE_TIMEOUT
        self.addCleanup(service.close)
        service.start()
        idle = [socket.create_connection(("127.0.0.1", service.port), timeout=IDLE_TIMEOUT * 10)
                for _ in range(20)]
        for connection in idle:
            self.addCleanup(connection.close)
        idle[0].sendall(b"{")  # a login block never finished
        for connection in idle:
            self.assertEqual(connection.recv(1024), b"")
        # A signed-in client only listens: it stays connected.
        with socket.create_connection(("127.0.0.1", service.port), timeout=20) as client:
            client.sendall(login_block("1001", "teacher"))
            self.assertTrue(service.wait_for_logins(1, 10))
            client.settimeout(IDLE_TIMEOUT * 2)
            with self.assertRaises(socket.timeout):
                client.recv(1024)
            self.assertEqual(service.logout("1001"), 1)


class FailedThreadStartTest(unittest.TestCase):
    """A thread that cannot start costs one connection, not the service."""

    def test_push_service_accepts_again_after_a_failed_thread_start(self):
        sys.path.insert(0, DEMO)
        from velquin_demo.push import PushService

        service = PushService("127.0.0.1", 0)
        self.addCleanup(service.close)
        original = threading.Thread.start
        failures = []

        def start(thread):
            if getattr(thread, "_target", None) == service._serve and not failures:
                failures.append(thread)
                raise RuntimeError("can't start new thread")
            return original(thread)

        threading.Thread.start = start
        self.addCleanup(setattr, threading.Thread, "start", original)
        service.start()
        with socket.create_connection(("127.0.0.1", service.port), timeout=20) as refused:
            self.assertEqual(refused.recv(1024), b"")
        self.assertEqual(len(failures), 1)
        with socket.create_connection(("127.0.0.1", service.port), timeout=20) as accepted:
            accepted.sendall(login_block("1001", "teacher"))
            self.assertTrue(service.wait_for_logins(1, 10))


if __name__ == "__main__":
    unittest.main()
