"""The demo courseware server as the client and the updater meet it: its
pages, its packages, its update server and its push service."""

import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from velquin_e2e.servers import DemoServer  # noqa: E402

# Recording a book needs the browser layer; without a recorder the server packs
# the plain pages and says so.
MISSING_RECORDER = "/nonexistent/book-recorder"


def login_block(user_id, name, encoding="gbk"):
    text = '{"command":"login","msg":{"userId":"%s","name":"%s"}}_$$\n' % (user_id, name)
    data = text.encode(encoding)
    return data + b"\0" * (256 - len(data))


class ServerCase(unittest.TestCase):
    """Starts a demo server with the class's server_arguments for its tests."""
    server_arguments = []

    @classmethod
    def setUpClass(cls):
        cls.server = DemoServer(*cls.server_arguments, free_ports=True)
        cls.http_port, cls.push_port = cls.server.http_port, cls.server.push_port
        cls.base = cls.server.base

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def fetch(self, path, method="GET", data=None, headers=None):
        request = urllib.request.Request(self.base + path, method=method, data=data,
                                         headers=headers or {})
        try:
            with urllib.request.urlopen(request, timeout=30) as reply:
                return reply.status, dict(reply.headers), reply.read()
        except urllib.error.HTTPError as error:
            return error.code, dict(error.headers), error.read()

    def logged(self):
        return self.server.log()


class DemoServerTest(ServerCase):
    server_arguments = ["--book-recorder", MISSING_RECORDER]

    def login(self, name, password, subject="by"):
        query = "userName=%s&password=%s&subject=%s" % (
            urllib.parse.quote_plus(name.encode("utf-8")),
            urllib.parse.quote_plus(password.encode("gbk")), subject)
        status, _, body = self.fetch("/prepare/tarskmanager!login.action?" + query, "POST")
        self.assertEqual(status, 200)
        return body.decode("utf-8")

    def push_client(self, user_id, name):
        connection = socket.create_connection(("127.0.0.1", self.push_port), timeout=10)
        self.addCleanup(connection.close)
        connection.sendall(login_block(user_id, name))
        return connection

    def wait_for_logins(self, count):
        _, _, body = self.fetch(f"/admin/wait-push-login?count={count}&timeout=10")
        self.assertTrue(json.loads(body)["arrived"])

    def test_sign_in_reply_carries_user_school_and_twelve_books(self):
        reply = self.login("teacher", "demo123", "hm")
        self.assertIn('"success":true', reply)
        parsed = json.loads(reply)
        self.assertEqual(parsed["user"]["id"], "1001")
        self.assertEqual(parsed["user"]["school"]["schoolName"], "光明实验小学")
        self.assertEqual([b["name"] for b in parsed["books"]], ["hm%02d" % i for i in range(1, 13)])
        status, headers, picture = self.fetch(parsed["user"]["school"]["pic"][len(self.base):])
        self.assertEqual(status, 200)
        self.assertTrue(picture.startswith(b"\x89PNG"))
        self.assertIn("用户不存在", self.login("nobody", "x"))
        self.assertIn("密码错误", self.login("teacher", "wrong"))

    def test_request_log_never_shows_a_password(self):
        self.login("teacher", "demo123")
        self.fetch("/admin/push-sessions")  # a later request, so the log is written
        log = self.logged()
        self.assertIn("login.action", log)
        self.assertNotIn("demo123", log)

    def test_book_package_is_a_7z_archive_of_the_book_pages(self):
        status, _, url = self.fetch("/prepare/tarskmanager!getUpdateUrl.action?bookName=dm05")
        self.assertEqual(url, f"{self.base}/packages/dm05.7z\n".encode())
        status, headers, archive = self.fetch("/packages/dm05.7z")
        self.assertEqual(status, 200)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "dm05.7z")
            with open(path, "wb") as f:
                f.write(archive)
            subprocess.run(["7z", "x", "-y", "-o" + os.path.join(folder, "out"), path],
                           check=True, stdout=subprocess.DEVNULL)
            with open(os.path.join(folder, "out", "index.html"), encoding="utf-8") as f:
                unpacked = f.read()
        _, headers, page = self.fetch("/books/dm05/index.html")
        self.assertEqual(unpacked, page.decode("utf-8"))
        self.assertIn("max-age=31536000", headers["Cache-Control"])
        for bridge in ("callClientBrowser", "callLocalBrowser", "gotoMainFrm", "closeWindow"):
            self.assertIn(bridge, unpacked)
        # A paused download continues with a range.
        status, headers, part = self.fetch("/packages/dm05.7z", headers={"Range": "bytes=6-"})
        self.assertEqual(status, 206)
        self.assertEqual(part, archive[6:])
        self.assertEqual(headers["Content-Range"], f"bytes 6-{len(archive) - 1}/{len(archive)}")
        self.assertEqual(self.fetch("/prepare/tarskmanager!getUpdateUrl.action?bookName=bd12")[2],
                         b"null\n")
        self.assertIn(f"book recorder {MISSING_RECORDER} cannot be run", self.logged())

    def test_book_pages_keep_themselves_for_offline_use(self):
        status, headers, files = self.fetch("/books/hm03/offline-files.js")
        self.assertEqual(status, 200)
        cache = re.search(r'var BOOK_CACHE = "(.*)";', files.decode()).group(1)
        listed = json.loads(re.search(r"var BOOK_FILES = (.*);", files.decode()).group(1))
        self.assertEqual(cache, "book-hm03-1.0.0")
        self.assertEqual(sorted(listed), sorted(["./", "bridge.js", "cover.svg", "index.html",
                                                 "offline-files.js", "offline.js", "page2.html",
                                                 "style.css"]))
        for name in listed:  # the worker's install stores each of them
            self.assertEqual(self.fetch(urllib.parse.urljoin("/books/hm03/", name))[0], 200, name)
        _, headers, worker = self.fetch("/books/hm03/sw.js")
        self.assertTrue(headers["Content-Type"].startswith("application/javascript"))
        self.assertIn(b"ignoreSearch", worker)
        _, headers, cover = self.fetch("/books/hm03/cover.svg")
        self.assertTrue(headers["Content-Type"].startswith("image/svg+xml"))
        self.assertIn("数学 二年级上册", cover.decode())
        _, _, page = self.fetch("/books/hm03/index.html")
        for reference in ('src="cover.svg"', 'src="offline-files.js"', 'src="offline.js"'):
            self.assertIn(reference, page.decode())

    def test_pages_call_the_client_bridge(self):
        expectations = {
            "/prepare/tarskmanager!register.action": ["onWebRegSuccess", "onWebRegFailed"],
            "/quizlore/teacher/user!forgetPwdPage.action?flag=1": ["closeWindow"],
            "/prepare/tarskmanager!selectSchool.action?userId=1001": ["refreshSchoolName",
                                                                     "closeWindow"],
        }
        for path, functions in expectations.items():
            status, _, page = self.fetch(path)
            self.assertEqual(status, 200, path)
            for function in functions:
                self.assertIn(function, page.decode("utf-8"), path)
        _, _, script = self.fetch("/pages/bridge.js")
        self.assertIn("window[name]", script.decode())

    def test_outside_values_are_escaped_in_pages(self):
        hostile = urllib.parse.quote('"><script>alert(1)</script>')
        for path in ("/prepare/tarskmanager!selectSchool.action?userId=" + hostile,
                     "/prepare/bind!gotoAutoLogin.action?userId=1&courseInfo=" + hostile):
            _, _, page = self.fetch(path)
            self.assertNotIn(b"<script>alert", page)
            self.assertIn(b"&lt;script&gt;", page)

    def test_registration_and_school_choice_reach_the_sign_in(self):
        form = urllib.parse.urlencode({"name": "新老师", "password": "p&+1"}).encode()
        _, _, reply = self.fetch("/prepare/tarskmanager!doRegister.action", "POST", form)
        self.assertTrue(json.loads(reply)["success"])
        signed_in = json.loads(self.login("新老师", "p&+1"))
        user_id = signed_in["user"]["id"]
        self.fetch(f"/prepare/tarskmanager!setSchool.action?userId={user_id}&schoolId=s2", "POST")
        school = json.loads(self.login("新老师", "p&+1"))["user"]["school"]
        self.assertEqual(school["schoolName"], "Riverside Primary")
        _, _, again = self.fetch("/prepare/tarskmanager!doRegister.action", "POST", form)
        self.assertFalse(json.loads(again)["success"])

    def test_update_server_offers_a_newer_client_package(self):
        query = "/prepare/tarskmanager!getClientUpdate.action?clientVer="
        self.assertEqual(self.fetch(query + "1.0.0", "POST")[2], b"null")
        self.fetch("/admin/offer-client?version=1.0.1", "POST")
        self.addCleanup(self.fetch, "/admin/offer-client?version=1.0.0", "POST")
        offer = json.loads(self.fetch(query + "1.0.0", "POST")[2])
        self.assertEqual(offer["version"], "1.0.1")
        _, _, package = self.fetch(offer["path"][len(self.base):])
        self.assertEqual(str(len(package)), offer["size"])
        self.assertTrue(package.startswith(b"7z\xbc\xaf\x27\x1c"))
        # The package changes a file of 1.0.0 and brings a new one in a new folder.
        with tempfile.TemporaryDirectory() as folder:
            archive = os.path.join(folder, "client.7z")
            with open(archive, "wb") as f:
                f.write(package)
            subprocess.run(["7z", "x", "-bd", "-y", "-o" + folder, archive], check=True,
                           stdout=subprocess.DEVNULL)
            with open(os.path.join(folder, "version.txt"), encoding="utf-8") as f:
                self.assertEqual(f.read().strip(), "Velquin 1.0.1")
            self.assertTrue(os.path.isfile(os.path.join(folder, "Resources", "whatsnew.txt")))
        self.assertEqual(self.fetch(query + "1.0.1", "POST")[2], b"null")
        self.assertEqual(self.fetch("/prepare/bind!canWeUpdate.action")[2], b"true")

    def test_push_logout_by_admin_call_and_by_console(self):
        _, _, before = self.fetch("/admin/push-sessions")
        logins = len(json.loads(before))
        first = self.push_client("1002", "王 老师")
        second = self.push_client("1001", "teacher")
        self.wait_for_logins(logins + 2)
        _, _, sessions = self.fetch("/admin/push-sessions")
        self.assertIn({"userId": "1002", "name": "王 老师"}, json.loads(sessions))

        _, _, sent = self.fetch("/admin/logout?user=" + urllib.parse.quote("王 老师"), "POST")
        self.assertEqual(json.loads(sent)["sent"], 1)
        message = json.loads(first.recv(1024))
        self.assertEqual(message["command"], "logout")

        self.server.console("logout 1001")
        self.assertEqual(json.loads(second.recv(1024))["command"], "logout")

    def wait_for_session(self, user_id):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            sessions = json.loads(self.fetch("/admin/push-sessions")[2])
            if any(session["userId"] == user_id for session in sessions):
                return
            time.sleep(0.05)
        self.fail(f"no push session of {user_id}")

    def test_push_service_stops_and_starts_again(self):
        client = self.push_client("1003", "li")
        self.wait_for_session("1003")
        self.addCleanup(self.fetch, "/admin/push-start", "POST")
        _, _, stopped = self.fetch("/admin/push-stop", "POST")
        self.assertGreaterEqual(json.loads(stopped)["closed"], 1)
        self.assertEqual(client.recv(1024), b"")
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", self.push_port), timeout=10).close()

        _, _, started = self.fetch("/admin/push-start", "POST")
        self.assertTrue(json.loads(started)["started"])
        self.push_client("1003", "li")
        self.wait_for_session("1003")

    def test_push_refuses_a_connection_without_login_block(self):
        connection = socket.create_connection(("127.0.0.1", self.push_port), timeout=10)
        self.addCleanup(connection.close)
        connection.sendall(b"hello".ljust(256, b"\0"))
        self.assertEqual(connection.recv(1024), b"")

    def test_unknown_addresses_get_the_html_error_page(self):
        status, _, page = self.fetch("/prepare/nothing.action")
        self.assertEqual(status, 404)
        self.assertIn(b"W3C", page)
        self.assertEqual(self.fetch("/")[0], 200)


class FailingRecorderTest(ServerCase):
    """A recording that fails leaves the book's package to its plain pages,
    says why, and is not tried again in the run."""
    package_cache = tempfile.mkdtemp(prefix="velquin-packages-")
    server_arguments = ["--book-recorder", "/bin/false", "--package-cache", package_cache]

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.package_cache, ignore_errors=True)

    def test_plain_pages_are_served_when_the_recording_fails(self):
        for _ in range(2):
            status, _, archive = self.fetch("/packages/bd04.7z")
            self.assertEqual(status, 200)
            self.assertTrue(archive.startswith(b"7z\xbc\xaf\x27\x1c"))
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "bd04.7z")
            with open(path, "wb") as f:
                f.write(archive)
            listing = subprocess.run(["7z", "l", path], check=True, stdout=subprocess.PIPE)
        self.assertIn(b"index.html", listing.stdout)
        log = self.logged()
        self.assertEqual(log.count("recording bd04"), 1, log)
        self.assertIn("book-recorder failed (1)", log)
        self.assertIn("bd04 is served with its plain pages", log)
        kept = [name for _, _, names in os.walk(self.package_cache) for name in names]
        self.assertEqual(kept, [])


if __name__ == "__main__":
    unittest.main()
