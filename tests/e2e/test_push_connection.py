"""The push connection of the real client: a push service that is never
there, the connection's end with the client, and a push service that sends
what no sane service would."""

import json
import socket
import threading
import time

from e2e_support import (CONFIRM_BOX, MAIN_WINDOW, PUSH_PORT, TEACHER, ClientTestCase, click_control,
                         screenshot, sign_in, wait_for, wait_window)

LOGIN_BLOCK_SIZE = 256


class UnreachablePushServiceTest(ClientTestCase):
    # The demo server's push service listens elsewhere: nothing answers on
    # the client's push port.
    server_args = ("--push-port", "0")

    def test_unreachable_push_service_reports_once_and_the_client_closes(self):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), *TEACHER)
        box = wait_window("msgwnd2")
        screenshot(box, "e2e", "push_unreachable")
        click_control(box, CONFIRM_BOX, "confirm_btn")
        self.assertEqual(client.wait_exit(), 0)


class PushConnectionEndTest(ClientTestCase):

    def test_closing_the_client_ends_its_push_connection(self):
        client = self.start_client()
        sign_in(wait_window("pSignIn"), *TEACHER)
        main = wait_window("pMainUi")
        sessions = lambda: json.loads(self.server.admin("/admin/push-sessions", method="GET"))
        wait_for(sessions, what="the push login")
        started = time.monotonic()
        click_control(main, MAIN_WINDOW, "closebtn")
        self.assertEqual(client.wait_exit(), 0)
        print("client ended %.0f ms after the close click" % ((time.monotonic() - started) * 1000))
        wait_for(lambda: not sessions(), what="the push session to end")


class HostilePushService:
    """Takes the client's login blocks on the push port and sends, on the
    newest connection, whatever the test asks for."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", PUSH_PORT))
        self.logins = []
        self.connections = []
        self.lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection):
        block = b""
        while len(block) < LOGIN_BLOCK_SIZE:
            data = connection.recv(LOGIN_BLOCK_SIZE - len(block))
            if not data:
                connection.close()
                return
            block += data
        with self.lock:
            self.logins.append(block)
            self.connections.append(connection)

    def login_count(self):
        with self.lock:
            return len(self.logins)

    def send(self, data):
        with self.lock:
            connection = self.connections[-1]
        connection.sendall(data)

    def close_newest(self):
        with self.lock:
            connection = self.connections[-1]
        connection.shutdown(socket.SHUT_RDWR)
        connection.close()

    def close(self):
        # A shutdown wakes the accepting thread, so the port is free at once.
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()
        with self.lock:
            for connection in self.connections:
                connection.close()


class HostilePushServiceTest(ClientTestCase):
    server_args = ("--push-port", "0")

    def test_garbage_partial_huge_and_cut_messages_never_crash_the_client(self):
        service = HostilePushService()
        self.addCleanup(service.close)
        client = self.start_client()
        sign_in(wait_window("pSignIn"), *TEACHER)
        main = wait_window("pMainUi")
        wait_for(lambda: service.login_count() == 1, what="the push login")
        self.assertTrue(service.logins[0].startswith(
            b'{"command":"login","msg":{"userId":"1001","name":"teacher"}}_$$\n\0'))

        service.send(bytes(range(256)) * 12)                       # binary garbage
        service.send(b'{"command":"logo')                           # a partial message
        service.send(b'{"command":"logout","pad":"' + b"x" * (1 << 20) + b'"}')  # 1 MB
        service.send(b'{"command":"lo')                             # cut off mid-message...
        service.close_newest()                                      # ...by a closed connection
        wait_for(lambda: service.login_count() == 2, what="the client to connect again")
        screenshot(main, "e2e", "main_after_hostile_push")
        self.assertTrue(client.running())
        self.assertEqual(service.logins[1], service.logins[0])

        # The connection still listens: a real command signs the user out.
        service.send(b'{"command":"logout"}')
        box = wait_window("msgwnd2")
        click_control(box, CONFIRM_BOX, "confirm_btn")
        self.assertEqual(client.wait_exit(), 0)


if __name__ == "__main__":
    import unittest
    unittest.main()
