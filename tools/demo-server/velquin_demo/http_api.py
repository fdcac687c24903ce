"""The courseware server's HTTP side: the client's API calls, the update
server's query, the pages, the book pages and packages, the pictures, the
probe address and a small admin interface for tests and demos."""

import html
import json
import math
import os
import re
import string
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from . import data as data_module
from .package_delivery import CLIMBING_PREFIX, PackageDelivery
from .pictures import parse_colour, school_picture

BOOK_CACHE_CONTROL = "public, max-age=31536000, immutable"
# The client's bodies are empty and a registration form is a few hundred
# bytes; a larger body is refused.
MAX_BODY_BYTES = 1 << 20
# A connection idle this long, between or inside requests, is closed, so idle
# connections cannot use up the server's threads.
IDLE_TIMEOUT_SECONDS = 30
MAX_ADMIN_WAIT_SECONDS = 600
NO_SUCH_USER = "用户不存在"
WRONG_PASSWORD = "密码错误"


def compact_json(value):
    # No blanks: the client looks for the text "success":true.
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def parse_query(raw):
    """Query values as bytes, decoded exactly as sent ("+" is a blank)."""
    values = {}
    for pair in raw.split("&") if raw else []:
        name, _, value = pair.partition("=")
        values.setdefault(name, urllib.parse.unquote_to_bytes(value.replace("+", " ")))
    return values


def redact(text):
    # Up to the next parameter: a request line with raw blanks in the password
    # would otherwise show what follows the first blank.
    return re.sub(r"(password=)[^&]*", r"\1***", text)


def byte_position(digits, limit):
    """A decimal byte position capped at limit; a text too long for any file
    is not converted (Python refuses very long numbers)."""
    return limit if len(digits) > len(str(limit)) else min(int(digits), limit)


class CoursewareServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, demo_data, packages, push, options):
        super().__init__(address, Handler)
        self.data = demo_data
        self.packages = packages
        self.push = push
        self.options = options
        self.delivery = PackageDelivery(options.package_rate)
        self.base = f"http://{options.public_host}:{self.server_address[1]}"
        self.pictures = {}
        for school in demo_data.schools.values():
            if school["picture"]:
                self.pictures[school["picture"]] = school_picture(
                    parse_colour(school["top"]), parse_colour(school["bottom"]))


class Handler(BaseHTTPRequestHandler):
    server_version = "VelquinDemo/1.0"

    # -- plumbing ---------------------------------------------------------

    def setup(self):
        self.timeout = getattr(self.server.options, "idle_timeout", IDLE_TIMEOUT_SECONDS)
        super().setup()

    def log_message(self, format, *args):
        if not self.server.options.quiet:
            sys.stderr.write("http: %s %s\n" % (self.address_string(), redact(format % args)))

    def do_GET(self):
        self._dispatch("GET")

    def do_POST(self):
        self._dispatch("POST")

    def do_HEAD(self):
        self._dispatch("HEAD")

    def _dispatch(self, method):
        self.method = method
        path, _, raw_query = self.path.partition("?")
        self.query = parse_query(raw_query)
        self.body = b""
        route = ROUTES.get(urllib.parse.unquote(path))
        try:
            if not self.read_body():
                return
            if route:
                route(self)
            elif path.startswith("/books/"):
                self.book_file(urllib.parse.unquote(path[len("/books/"):]))
            elif path.startswith("/packages/"):
                self.book_package(urllib.parse.unquote(path[len("/packages/"):]))
            elif path.startswith("/client/"):
                self.client_package(urllib.parse.unquote(path[len("/client/"):]))
            elif path.startswith("/pictures/"):
                self.picture(urllib.parse.unquote(path[len("/pictures/"):]))
            elif path.startswith("/pages/"):
                self.page_asset(urllib.parse.unquote(path[len("/pages/"):]))
            else:
                self.error_page(404, "The requested resource is not available.")
        except OSError:  # the peer went away or stayed idle too long
            self.close_connection = True
        except ValueError as error:  # a number, name or text no value or file can hold
            self.log_error("malformed request: %s", error)
            self.close_connection = True
            self.error_page(400, "Malformed request.")

    def read_body(self):
        """Reads the body that Content-Length announces. A length that is not
        a plain decimal count gets 400, one past the limit 413, and the
        connection is closed; false then, or when the body was cut short."""
        lengths = {value.strip() for value in self.headers.get_all("Content-Length", [])}
        if not lengths:
            return True
        length = lengths.pop()
        if lengths or not re.fullmatch(r"[0-9]+", length):
            self.close_connection = True
            self.error_page(400, "Bad Content-Length.")
            return False
        if byte_position(length, MAX_BODY_BYTES + 1) > MAX_BODY_BYTES:
            self.close_connection = True
            self.error_page(413, "Request body too large.")
            return False
        self.body = self.rfile.read(int(length))
        if len(self.body) < int(length):
            self.close_connection = True
            return False
        return True

    def text(self, key):
        return self.query.get(key, b"").decode("utf-8", errors="replace")

    def send(self, status, body, content_type, headers=()):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.method != "HEAD":
            self.wfile.write(body)

    def send_text(self, body):
        self.send(200, body, "text/plain; charset=utf-8")

    def send_json(self, value):
        self.send(200, compact_json(value), "application/json; charset=utf-8")

    def send_page(self, name, **values):
        escaped = {k: html.escape(v) for k, v in values.items()}
        with open(os.path.join(self.server.data.folder, "pages", name), encoding="utf-8") as f:
            page = string.Template(f.read()).safe_substitute(escaped)
        self.send(200, page, "text/html; charset=utf-8")

    def error_page(self, status, message):
        with open(os.path.join(self.server.data.folder, "pages", "error.html"),
                  encoding="utf-8") as f:
            page = string.Template(f.read()).substitute(status=status,
                                                        message=html.escape(message))
        self.send(status, page, "text/html; charset=utf-8")

    def send_file(self, file_path, content_type, headers=(), delivery=None):
        """A file with single-range support, so that a paused download can
        continue where it stopped."""
        size = os.path.getsize(file_path)
        start, end = 0, size - 1
        status = 200
        match = re.fullmatch(r"bytes=(\d*)-(\d*)", self.headers.get("Range", "").strip())
        if match and (match.group(1) or match.group(2)):
            if match.group(1):
                start = byte_position(match.group(1), size)
                end = byte_position(match.group(2), size - 1) if match.group(2) else size - 1
            else:
                start = size - byte_position(match.group(2), size)
            if start > end or start >= size:
                self.send_response(416)
                self.send_header("Content-Range", f"bytes */{size}")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            status = 206
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(end - start + 1))
        self.send_header("Accept-Ranges", "bytes")
        if status == 206:
            self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.method == "HEAD":
            return
        started = time.monotonic()
        with open(file_path, "rb") as f:
            f.seek(start)
            remaining = end - start + 1
            while remaining > 0:
                chunk = f.read(min(remaining, delivery.chunk_size() if delivery else 65536))
                if not chunk:
                    break
                self.wfile.write(chunk)
                remaining -= len(chunk)
                if delivery:
                    delivery.pace(started, end - start + 1 - remaining)

    # -- the client's API ---------------------------------------------------

    def login(self):
        data = self.server.data
        name = self.query.get("userName", b"").decode("utf-8", errors="replace")
        password = self.query.get("password", b"")
        subject = self.query.get("subject", b"").decode("ascii", errors="replace")
        user = data.find_user(name)
        if user is None:
            self.send_json({"success": False, "msg": NO_SUCH_USER})
            return
        # The password arrives in the client's ANSI code page.
        if password != user["password"].encode(self.server.options.ansi_encoding,
                                               errors="replace"):
            self.send_json({"success": False, "msg": WRONG_PASSWORD})
            return
        school = data.school(user["school"])
        picture = f"{self.server.base}/pictures/{school['picture']}" if school["picture"] else ""
        books = [{"name": b["name"], "version": b["version"],
                  "path": f"{self.server.base}/books/{b['name']}/index.html"}
                 for b in data.books(subject)]
        self.send_json({
            "success": True,
            "user": {"id": user["id"], "name": user["name"], "pwd": user["password"],
                     "school": {"schoolName": school["schoolName"], "pic": picture}},
            "books": books,
        })

    def client_update(self):
        data = self.server.data
        asked = self.query.get("clientVer", b"").decode("gbk", errors="replace")
        newest = data.newest_client()
        if asked and data_module.version_key(asked) >= data_module.version_key(newest["version"]):
            self.send_text("null")
            return
        archive = self.server.packages.client_archive(newest)
        self.send_json({"version": newest["version"],
                        "path": f"{self.server.base}/client/{os.path.basename(archive)}",
                        "size": str(os.path.getsize(archive)),
                        "updates": newest["updates"]})

    def can_we_update(self):
        self.send_text(self.server.data.can_we_update)

    def notice(self):
        notice = self.server.data.notices.get(self.text("userId"))
        if notice is None:
            self.send_text("null")
        else:
            self.send_json(notice)

    def book_package_url(self):
        name = self.query.get("bookName", b"").decode("gbk", errors="replace")
        book = self.server.data.book(name)
        if book is None or not book["package"] or self.server.delivery.fault(name) == "unnamed":
            self.send_text("null\n")
        else:
            climb = (urllib.parse.quote(CLIMBING_PREFIX)
                     if self.server.delivery.fault(name) == "backslash" else "")
            self.send_text(f"{self.server.base}/packages/{climb}{name}.7z\n")

    # -- pages ------------------------------------------------------------

    def select_school_page(self):
        user_id = self.text("userId")
        rows = []
        for school in self.server.data.schools.values():
            if not school["picture"]:
                continue
            pic = f"{self.server.base}/pictures/{school['picture']}"
            rows.append(
                '<div class="school"><img src="{pic}" alt=""><button type="button" '
                'data-id="{id}" data-name="{name}" data-pic="{pic}" '
                'onclick="chooseSchool(this)">{name}</button></div>'.format(
                    pic=html.escape(pic), id=html.escape(school["id"]),
                    name=html.escape(school["schoolName"])))
        with open(os.path.join(self.server.data.folder, "pages", "school.html"),
                  encoding="utf-8") as f:
            page = string.Template(f.read()).safe_substitute(
                schools="\n".join(rows), user_id=html.escape(user_id))
        self.send(200, page, "text/html; charset=utf-8")

    def set_school(self):
        done = self.server.data.set_school(self.text("userId"), self.text("schoolId"))
        self.send_json({"success": done})

    def register_page(self):
        self.send_page("register.html")

    def do_register(self):
        form = urllib.parse.parse_qs(self.body.decode("utf-8", errors="replace"))
        name = form.get("name", [""])[0].strip()
        password = form.get("password", [""])[0]
        if not password:
            self.send_json({"success": False, "msg": "请输入密码"})
        elif self.server.data.register(name, password):
            self.send_json({"success": True})
        else:
            self.send_json({"success": False, "msg": "用户名已存在"})

    def forget_password_page(self):
        self.send_page("password.html")

    def auto_login_page(self):
        self.send_page("autologin.html", user_id=self.text("userId"),
                       course_info=self.text("courseInfo"))

    def page_asset(self, name):
        if name not in ("common.css", "bridge.js"):
            self.error_page(404, "No such page.")
            return
        kind = "text/css" if name.endswith(".css") else "application/javascript"
        self.send_file(os.path.join(self.server.data.folder, "pages", name),
                       kind + "; charset=utf-8")

    # -- books, packages, pictures ------------------------------------------

    def book_file(self, rest):
        name, _, file_name = rest.partition("/")
        book = self.server.data.book(name)
        if book is None or "/" in file_name or file_name.startswith("."):
            self.error_page(404, "No such book page.")
            return
        folder = self.server.packages.book_folder(book)
        file_path = os.path.join(folder, file_name or "index.html")
        if not os.path.isfile(file_path):
            self.error_page(404, "No such book page.")
            return
        kind = {".html": "text/html", ".css": "text/css", ".js": "application/javascript",
                ".svg": "image/svg+xml"}.get(
            os.path.splitext(file_path)[1], "application/octet-stream")
        self.send_file(file_path, kind + "; charset=utf-8",
                       [("Cache-Control", BOOK_CACHE_CONTROL)])

    def book_package(self, file_name):
        if file_name.startswith(CLIMBING_PREFIX):
            file_name = file_name[len(CLIMBING_PREFIX):]
        book = self.server.data.book(file_name[:-3]) if file_name.endswith(".7z") else None
        if book is None or not book["package"]:
            self.error_page(404, "No such package.")
            return
        delivery = self.server.delivery
        fault = delivery.fault(book["name"])
        if fault == "missing":
            self.error_page(404, "No such package.")
            return
        if fault == "html":
            self.send(200, "<!DOCTYPE html><html><body><p>Not a package.</p></body></html>",
                      "text/html; charset=utf-8")
            return
        archive = delivery.archive(book["name"],
                                   self.server.packages.book_archive(book, self.server.base))
        self.send_file(archive, "application/x-7z-compressed", delivery=delivery)

    def client_package(self, file_name):
        version = None
        if file_name.startswith("velquin-") and file_name.endswith(".7z"):
            version = self.server.data.client_version(file_name[len("velquin-"):-3])
        if version is None:
            self.error_page(404, "No such package.")
            return
        self.send_file(self.server.packages.client_archive(version), "application/x-7z-compressed")

    def picture(self, name):
        picture = self.server.pictures.get(name)
        if picture is None:
            self.error_page(404, "No such picture.")
            return
        self.send(200, picture, "image/png")

    def probe(self):
        self.send_text("ok")

    # -- admin ------------------------------------------------------------

    def admin_logout(self):
        user = self.text("user")
        if not user:  # would match every session without a name
            self.error_page(400, "Which user?")
            return
        self.send_json({"sent": self.server.push.logout(user)})

    def admin_push_sessions(self):
        self.send_json(self.server.push.connected_users())

    def admin_wait_push_login(self):
        count = self.text("count") or "1"
        try:
            timeout = float(self.text("timeout") or "10")
        except ValueError:
            timeout = math.nan
        # NaN fails every comparison, so it is refused with infinity.
        if not re.fullmatch(r"[0-9]{1,9}", count) or not 0 <= timeout <= MAX_ADMIN_WAIT_SECONDS:
            self.error_page(400, "count is a whole number, timeout a number of seconds.")
            return
        count = int(count)
        self.send_json({"arrived": self.server.push.wait_for_logins(count, timeout)})

    def admin_package_rate(self):
        rate = self.text("bytesPerSecond") or "0"
        if not re.fullmatch(r"[0-9]{1,12}", rate):
            self.error_page(400, "bytesPerSecond is a whole number.")
            return
        self.server.delivery.set_rate(int(rate))
        self.send_json({"success": True})

    def admin_package_fault(self):
        try:
            self.server.delivery.set_fault(self.text("book"), self.text("fault") or None)
            self.send_json({"success": True})
        except ValueError as error:
            self.send_json({"success": False, "msg": str(error)})

    def admin_book_version(self):
        self.send_json({"success": self.server.data.set_book_version(self.text("book"),
                                                                      self.text("version"))})

    def admin_push_stop(self):
        self.send_json({"closed": self.server.push.stop()})

    def admin_push_start(self):
        self.send_json({"started": self.server.push.restart()})

    def admin_offer_client(self):
        try:
            self.server.data.offer_client(self.text("version"))
            self.send_json({"success": True})
        except ValueError as error:
            self.send_json({"success": False, "msg": str(error)})


ROUTES = {
    "/": Handler.probe,
    "/prepare/tarskmanager!login.action": Handler.login,
    "/prepare/tarskmanager!getClientUpdate.action": Handler.client_update,
    "/prepare/bind!canWeUpdate.action": Handler.can_we_update,
    "/prepare/tarskmanager!getNotice.action": Handler.notice,
    "/prepare/tarskmanager!getUpdateUrl.action": Handler.book_package_url,
    "/prepare/tarskmanager!selectSchool.action": Handler.select_school_page,
    "/prepare/tarskmanager!setSchool.action": Handler.set_school,
    "/prepare/tarskmanager!register.action": Handler.register_page,
    "/prepare/tarskmanager!doRegister.action": Handler.do_register,
    "/quizlore/teacher/user!forgetPwdPage.action": Handler.forget_password_page,
    "/prepare/bind!gotoAutoLogin.action": Handler.auto_login_page,
    "/admin/logout": Handler.admin_logout,
    "/admin/push-sessions": Handler.admin_push_sessions,
    "/admin/wait-push-login": Handler.admin_wait_push_login,
    "/admin/offer-client": Handler.admin_offer_client,
    "/admin/book-version": Handler.admin_book_version,
    "/admin/package-rate": Handler.admin_package_rate,
    "/admin/package-fault": Handler.admin_package_fault,
    "/admin/push-stop": Handler.admin_push_stop,
    "/admin/push-start": Handler.admin_push_start,
}
