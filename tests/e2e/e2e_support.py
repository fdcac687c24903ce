"""Shared pieces of the end-to-end tests.

A test copies the assembled program folder (build/dist) into a temporary
folder whose name picks the edition ("by", or a name holding an edition
marker such as "hjshuxue"), starts the demo courseware server on its default
ports, starts Velquin.exe from that folder on the X display, finds its windows
by title and drives them with real XTest input (xdotool). Screenshots go to
build/screenshots/<area>/.
"""

import faulthandler
import json
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

SOURCE_DIR = os.environ.get(
    "VELQUIN_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.environ.get("VELQUIN_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
DIST_DIR = os.path.join(BUILD_DIR, "dist")
SCREENSHOT_DIR = os.path.join(BUILD_DIR, "screenshots")
CAPTURE_TOOL = os.path.join(BUILD_DIR, "bin", "x11_capture")
DEMO_SERVER = os.path.join(SOURCE_DIR, "tools", "demo-server", "server.py")

HTTP_PORT = 18080
PUSH_PORT = 8888
BASE_URL = "http://127.0.0.1:%d" % HTTP_PORT

# Folder names that select each edition.
EDITION_FOLDERS = {"by": "by", "hm": "hjshuxue", "dm": "bedshuxue", "bd": "tbdefa"}

# Demo users (tools/demo-server/data/users.json).
TEACHER = ("teacher", "demo123")

# Control centres in window coordinates, from the skins.
SIGN_IN = {
    "id": (210, 178), "password": (210, 234), "savePass": (70, 282), "directUse": (190, 282),
    "sign": (210, 336), "regist": (88, 387), "getPasswd": (327, 387), "closebtn": (398, 22),
}
CONFIRM_BOX = {"confirm_btn": (226, 176), "cancel_btn": (334, 176), "closebtn": (378, 22)}


def wait_for(predicate, timeout=20.0, what="condition", interval=0.05):
    """Polls predicate until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


# A test that hangs past this is ended with every thread's stack printed.
TEST_TIME_LIMIT = 240


def require_display(test):
    faulthandler.dump_traceback_later(TEST_TIME_LIMIT, exit=True)
    test.addCleanup(faulthandler.cancel_dump_traceback_later)
    if not os.environ.get("DISPLAY"):
        test.skipTest("needs an X display (run under xvfb-run)")
    if not shutil.which("xdotool"):
        test.skipTest("needs xdotool")


class PrivateDisplay:
    """An Xvfb display of the test's own, so that no other test's window
    lies over the client's when real input arrives. Sets DISPLAY for this
    process (and so for the clients and xdotool) while it runs."""

    def __init__(self):
        self.process = None
        self.previous = None

    def start(self):
        if not shutil.which("Xvfb"):
            return self
        # Two servers starting at once may reach for the same display number,
        # and the loser gives none back: it is simply tried again.
        for _ in range(3):
            number = self._start_server()
            if number:
                self.previous = os.environ.get("DISPLAY")
                os.environ["DISPLAY"] = ":" + number
                return self
        raise RuntimeError("no private Xvfb display could be started")

    def _start_server(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.process.wait()
            self.process = None
        return number

    def stop(self):
        if not self.process:
            return
        if self.previous is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.previous
        self.process.terminate()
        self.process.wait()
        self.process = None


def xdotool(*args, check=True):
    # A search can hang when a window goes away in the middle of it; it is
    # given up and reported as nothing found, so a wait asks again.
    try:
        result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                                timeout=10)
    except subprocess.TimeoutExpired:
        if check:
            raise AssertionError("xdotool %s did not return" % " ".join(map(str, args)))
        return ""
    if check and result.returncode != 0:
        raise AssertionError("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr))
    return result.stdout.strip()


def visible_windows(title):
    """X windows on the screen whose title is exactly title."""
    out = xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False)
    return [int(w) for w in out.split()] if out else []


def wait_window(title, timeout=20.0):
    return wait_for(lambda: (visible_windows(title) or [None])[-1], timeout,
                    "a visible window titled %r" % title)


def wait_no_window(title, timeout=20.0):
    wait_for(lambda: not visible_windows(title), timeout, "no window titled %r" % title)


def window_geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def click(window, x, y):
    """A real click at window coordinates."""
    xdotool("mousemove", "--window", window, x, y)
    xdotool("click", "1")


def click_control(window, layout, name):
    click(window, *layout[name])


def type_text(text):
    xdotool("type", "--delay", "15", "--", text)


def press(key):
    xdotool("key", key)


def screenshot(window, area, name):
    """Saves what a window shows as build/screenshots/<area>/<name>.png, once
    two captures in a row agree (the window has finished drawing)."""
    folder = os.path.join(SCREENSHOT_DIR, area)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name + ".png")
    previous = [None]

    def settled():
        subprocess.run([CAPTURE_TOOL, str(window), path], check=True)
        with open(path, "rb") as picture:
            data = picture.read()
        same = data == previous[0]
        previous[0] = data
        return same

    wait_for(settled, 10, "window %s to finish drawing" % window, interval=0.1)
    return path


class DemoServer:
    """The demo courseware server on its default ports, console on stdin."""

    def __init__(self, *extra_args):
        self.extra_args = list(extra_args)
        self.process = None
        self.log_file = None

    def start(self):
        self.log_file = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [sys.executable, DEMO_SERVER, *self.extra_args], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=self.log_file, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read_lines, args=(self.process.stdout,), daemon=True).start()
        try:
            wait_for(self._ready, 60, "the demo server")
        except AssertionError:
            self.stop()
            raise
        return self

    def _ready(self):
        try:
            line = self.lines.get(timeout=1.0)
        except queue.Empty:
            return False
        if line is None:
            self.process.wait()
            raise AssertionError("the demo server ended: %s" % self.log())
        return line.strip() == "ready"

    def _read_lines(self, stdout):
        for line in stdout:
            self.lines.put(line)
        self.lines.put(None)

    def log(self):
        self.log_file.seek(0)
        return self.log_file.read().decode(errors="replace")

    def console(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def admin(self, path, method="POST", timeout=30):
        body = b"" if method == "POST" else None
        request = urllib.request.Request(BASE_URL + path, method=method, data=body)
        with urllib.request.urlopen(request, timeout=timeout) as reply:
            return reply.read().decode()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process:
            self.process.stdin.close()
        self.process = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


class ProgramFolder:
    """A copy of build/dist in a temporary folder named for the edition."""

    def __init__(self, name="by", parent_name=None):
        self.root = tempfile.mkdtemp(prefix="velquin-e2e-")
        base = os.path.join(self.root, parent_name) if parent_name else self.root
        os.makedirs(base, exist_ok=True)
        self.path = os.path.join(base, name)
        shutil.copytree(DIST_DIR, self.path, symlinks=True)
        # The clients of this folder find each other's windows (and no
        # other test's) through a window registry of their own.
        self.runtime_dir = os.path.join(self.root, "runtime")
        os.mkdir(self.runtime_dir, 0o700)

    def file(self, *parts):
        return os.path.join(self.path, *parts)

    def exists(self, *parts):
        return os.path.exists(self.file(*parts))

    def write_client_version(self, version):
        """clientVer.dat: path[255], version[20], size[20], updates[20], UTF-16."""
        def field(text, units):
            data = text.encode("utf-16-le")[: (units - 1) * 2]
            return data + b"\0" * (units * 2 - len(data))
        with open(self.file("clientVer.dat"), "wb") as out:
            out.write(field("", 255) + field(version, 20) + field("", 20) + field("", 20))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Client:
    """One run of Velquin.exe from a program folder."""

    def __init__(self, folder, cwd=None, env=None, args=()):
        self.folder = folder
        self.args = list(args)
        self.cwd = cwd or folder.path
        self.env = dict(os.environ)
        self.env.pop("VELQUIN_HEADLESS", None)
        self.debug_log = os.path.join(folder.root, "debug-%d.log" % time.monotonic_ns())
        self.env["VELQUIN_DEBUG_OUTPUT"] = self.debug_log
        self.env["XDG_RUNTIME_DIR"] = folder.runtime_dir
        self.env.update(env or {})
        self.process = None

    def start(self):
        self.process = subprocess.Popen([self.folder.file("Velquin.exe"), *self.args],
                                        cwd=self.cwd, env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=self._error_log())
        return self

    def _error_log(self):
        self.error_file = open(self.debug_log.replace("debug-", "stderr-"), "w")
        return self.error_file

    def wait_exit(self, timeout=30):
        return self.process.wait(timeout)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def debug_output(self):
        try:
            with open(self.debug_log, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def stop(self):
        """Ends the client if it still runs, and the aria2 it started."""
        if self.running():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        end_download_utilities(self.folder)
        if self.process:
            self.error_file.close()


def download_utilities(folder):
    """Process ids of the aria2c.exe processes started from this program
    folder (their command line names its files)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as comm:
                name = comm.read().strip()
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                arguments = cmdline.read().decode(errors="replace")
        except OSError:
            continue
        if name == "aria2c.exe" and folder.path + "/" in arguments:
            found.append(int(entry))
    return found


def end_download_utilities(folder):
    """Ends the aria2c.exe processes started from this program folder."""
    for pid in download_utilities(folder):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


RECORDER = """#!/usr/bin/env python3
import json, os, sys
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "%s"), "a") as out:
    out.write(json.dumps({"argv": sys.argv[1:], "cwd": os.getcwd(),
                          "ComSpec": os.environ.get("ComSpec")}) + "\\n")
"""


def install_recorder(folder, program, record_name):
    """Puts a small program in a program's place that records how it was
    started (arguments, working folder, ComSpec) into record_name."""
    path = folder.file(program)
    with open(path, "w") as out:
        out.write(RECORDER % record_name)
    os.chmod(path, 0o755)
    return folder.file(record_name)


def read_records(path):
    try:
        with open(path) as records:
            return [json.loads(line) for line in records if line.strip()]
    except FileNotFoundError:
        return []


def replace_text(window, layout, field, text):
    """Empties an edit field and types text into it."""
    click_control(window, layout, field)
    xdotool("key", "End")
    xdotool("key", "--repeat", "64", "--delay", "0", "BackSpace")
    if text:
        type_text(text)


def sign_in(window, user, password, save_password=False, automatic=False):
    """Types the credentials into the sign-in window and presses "sign"."""
    replace_text(window, SIGN_IN, "id", user)
    replace_text(window, SIGN_IN, "password", password)
    if save_password:
        click_control(window, SIGN_IN, "savePass")
    if automatic:
        click_control(window, SIGN_IN, "directUse")
    click_control(window, SIGN_IN, "sign")


class ClientTestCase(unittest.TestCase):
    """A test with a display, the demo server for the whole class, and a
    fresh program folder per test."""

    edition_folder = "by"
    server_args = ()

    @classmethod
    def setUpClass(cls):
        cls.display = PrivateDisplay().start()
        cls.server = DemoServer(*cls.server_args).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.display.stop()

    def setUp(self):
        require_display(self)
        self.folder = ProgramFolder(self.edition_folder)
        self.clients = []
        self.addCleanup(self.folder.remove)
        self.addCleanup(self._stop_clients)

    def _stop_clients(self):
        for client in self.clients:
            client.stop()

    def start_client(self, **kwargs):
        client = Client(self.folder, **kwargs).start()
        self.clients.append(client)
        return client


# The main window (mainui_*.xml) and its menu (Menu.xml).
MAIN_WINDOW = {"closebtn": (1154, 32), "function": (945, 660), "msg": (1076, 32),
               "schoolName": (150, 32)}
MENU = {"help": (75, 16), "message": (75, 47), "exit": (75, 79)}


def user_record_fields(folder):
    """userCfg.dat's eight UTF-16 fields of 260 units, each up to its NUL."""
    with open(folder.file("userCfg.dat"), "rb") as record:
        data = record.read()
    fields = []
    for i in range(8):
        raw = data[i * 520:(i + 1) * 520].decode("utf-16-le", errors="replace")
        fields.append(raw.split("\0", 1)[0])
    return fields


def write_plain_user_record(folder, user, password, save_pass="true", direct_use="true"):
    """A userCfg.dat as an earlier client wrote it, with a plain password."""
    def field(text):
        data = text.encode("utf-16-le")
        return data + b"\0" * (520 - len(data))
    values = [user, password, save_pass, direct_use, "1.0.0", "", "", ""]
    with open(folder.file("userCfg.dat"), "wb") as out:
        out.write(b"".join(field(v) for v in values))
