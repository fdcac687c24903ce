"""Shared pieces of the end-to-end tests.

A test copies the assembled program folder (build/dist) into a temporary
folder whose name picks the edition ("by", or a name holding an edition
marker such as "hjshuxue"), starts the demo courseware server on its default
ports, starts Velquin.exe from that folder on the X display, finds its windows
by title and drives them with real XTest input (xdotool). Screenshots go to
build/screenshots/<area>/.
"""

import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from velquin_e2e import aria2, capture, forwarding_proxy, listeners, paths, program_folder, servers, skins, waits, windows  # noqa: E402,E501
from velquin_e2e.servers import BASE_URL, HTTP_PORT, PUSH_PORT  # noqa: E402,F401
from velquin_e2e.waits import HANG_GUARD, wait_for  # noqa: E402,F401
from velquin_e2e.windows import (DisplayTestCase, PrivateDisplay, click, press,  # noqa: E402,F401
                                 require_display, type_text, wait_focus_handed_on,
                                 wait_no_window, wait_window, xdotool)

SOURCE_DIR = paths.SOURCE_DIR
BUILD_DIR = paths.BUILD_DIR
DIST_DIR = paths.DIST_DIR
SCREENSHOT_DIR = paths.SCREENSHOT_DIR
CAPTURE_TOOL = capture.CAPTURE_PROGRAM

# Folder names that select each edition.
EDITION_FOLDERS = {"by": "by", "hm": "hjshuxue", "dm": "bedshuxue", "bd": "tbdefa"}

# Demo users (tools/demo-server/data/users.json).
TEACHER = ("teacher", "demo123")

# Control centres in window coordinates, as the skins lay them out.
SIGN_IN = skins.layout("signin.xml", "id", "password", "savePass", "directUse", "sign", "regist",
                       "getPasswd", "closebtn")
CONFIRM_BOX = skins.layout("msg2.xml", "confirm_btn", "cancel_btn", "closebtn")
# The main window (mainui_*.xml, the same for every edition) and its menu (Menu.xml).
MAIN_WINDOW = skins.layout("mainui_by.xml", "closebtn", "function", "msg", "schoolName")
MENU = skins.layout("Menu.xml", "help", "message", "exit")

visible_windows = windows.find_windows
window_geometry = windows.geometry


def click_control(window, layout, name):
    click(window, *layout[name])


def screenshot(window, area, name, passing=False):
    """Saves what a window shows as build/screenshots/<area>/<name>.png once
    it has finished drawing (see capture.screenshot for a passing window)."""
    return capture.screenshot(window, area, name, passing=passing)


DemoServer = servers.DemoServer

# The background of the demo server's pages (tools/demo-server/data/pages/common.css).
PAGE_COLOUR = "F4F7FB"


def wait_page(window, name):
    """Waits until the page window shows its page (judged by the page's
    background in the capture), then saves it as build/screenshots/e2e/<name>.png."""
    return capture.wait_page_drawn(window, "e2e", name, PAGE_COLOUR)


class ProgramFolder(program_folder.ProgramFolder):
    """A copy of build/dist in a temporary folder named for the edition."""

    def __init__(self, name="by", parent_name=None):
        super().__init__(name, parent_name)
        # The clients of this folder find each other's windows (and no
        # other test's) through a window registry of their own.
        self.runtime_dir = os.path.join(self.root, "runtime")
        os.mkdir(self.runtime_dir, 0o700)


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

    def wait_exit(self, timeout=waits.HANG_GUARD):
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
    folder's client engine."""
    return aria2.processes_of(folder)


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


class ClientTestCase(DisplayTestCase):
    """A test with a display, the demo server for the whole class, and a
    fresh program folder per test."""

    edition_folder = "by"
    server_args = ()

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server = DemoServer(*cls.server_args)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        super().tearDownClass()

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
