"""X windows found by title and driven by real input (XTest, through
xdotool), and a private Xvfb display for a test class."""

import ctypes
import ctypes.util
import faulthandler
import os
import select
import shutil
import subprocess
import time
import unittest

from .waits import HANG_GUARD, wait_for

# A test that hangs past this is ended with every thread's stack printed.
TEST_TIME_LIMIT = 600


def require_display(test):
    """Skips the test without an X display and xdotool; ends it with its
    stacks printed should it hang."""
    faulthandler.dump_traceback_later(TEST_TIME_LIMIT, exit=True)
    test.addCleanup(faulthandler.cancel_dump_traceback_later)
    if not os.environ.get("DISPLAY"):
        test.skipTest("needs an X display (run under scripts/xvfb-run.sh)")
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
        # -noreset: a server resets whenever its last client leaves, and a
        # reset that finds its socket file replaced (by a server of another
        # namespace that claimed the same number in a shared /tmp) makes a new
        # listener, after which it never answers a new client's connection.
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        # The server writes its number once it accepts clients, or closes the
        # pipe when it gives up; the deadline guards against a hang.
        number = ""
        with os.fdopen(read_end) as numbers:
            if select.select([numbers], [], [], HANG_GUARD)[0]:
                number = numbers.readline().strip()
        if not number:
            self.process.kill()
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


class DisplayTestCase(unittest.TestCase):
    """A test class on a private display of its own."""

    @classmethod
    def setUpClass(cls):
        cls.display = PrivateDisplay().start()

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()


def xdotool(*args, check=True):
    # A search can hang when a window goes away in the middle of it; it is
    # given up and reported as nothing found, so a wait asks again.
    try:
        result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        if check:
            raise AssertionError("xdotool %s did not return" % " ".join(map(str, args)))
        return ""
    if check and result.returncode != 0:
        raise AssertionError("xdotool %s failed: %s" % (" ".join(map(str, args)),
                                                         result.stderr.decode(errors="replace")))
    return result.stdout.decode("utf-8", "replace").strip()


def find_windows(title):
    """The visible windows whose title is exactly title, oldest first.
    (xdotool's name search does not match every Chinese title, so other
    titles are compared here.)"""
    if title.isascii():
        out = xdotool("search", "--onlyvisible", "--name", "^%s$" % title, check=False)
        return [int(w) for w in out.split()]
    found = []
    for window in xdotool("search", "--onlyvisible", "--name", ".", check=False).split():
        if xdotool("getwindowname", window, check=False) == title:
            found.append(int(window))
    return found


def visible_titles():
    """The titles of the visible windows, for a failure's report."""
    listed = xdotool("search", "--onlyvisible", "--name", ".", check=False).split()
    return [xdotool("getwindowname", window, check=False) for window in listed]


def _reported(wait):
    """Runs a wait; when it times out, the report names the windows on the
    screen and the screen is saved as build/screenshots/failures/<time>.png."""
    try:
        return wait()
    except AssertionError as failure:
        from . import capture
        path = capture.screenshot_path("failures", time.strftime("%H%M%S-") + str(os.getpid()))
        capture.capture("root", path)
        raise AssertionError("%s; windows shown: %s; the screen: %s"
                             % (failure, visible_titles(), path)) from None


def wait_window(title, timeout=HANG_GUARD):
    """The newest visible window titled title, once there is one."""
    return _reported(lambda: wait_for(lambda: (find_windows(title) or [None])[-1], timeout,
                                      "a visible window titled %r" % title))


def wait_no_window(title, timeout=HANG_GUARD):
    _reported(lambda: wait_for(lambda: not find_windows(title), timeout,
                               "no window titled %r" % title))


def geometry(window):
    """(x, y, width, height) of the window on the screen."""
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def keyboard_focus():
    """The X window that has the keyboard focus: 0 for none, 1 for the
    window under the pointer."""
    out = xdotool("getwindowfocus", "-f", check=False)
    return int(out) if out.isdigit() else 0


def wait_focus_handed_on(window, timeout=HANG_GUARD):
    """Waits until window has handed the keyboard focus on to a window of
    its own (an embedded page's): keys sent before that reach the host."""
    wait_for(lambda: keyboard_focus() not in (0, 1, window), timeout,
             "window %s to hand its keyboard focus on" % window)


def click(window, x, y):
    """A real click at a point of the window, paced as a hand would: the
    window sees the pointer arrive before the press."""
    left, top, _, _ = geometry(window)
    click_screen(left + x, top + y)


def click_screen(x, y):
    xdotool("mousemove", "--sync", x, y, "sleep", "0.1", "mousedown", "1", "sleep", "0.1",
            "mouseup", "1")


def _keysym(character):
    """The X keysym of a character: Latin-1 as it is, the rest by its code point."""
    code = ord(character)
    return code if 0x20 <= code <= 0xFF else 0x01000000 | code


def _bind_keys(text):
    """Gives each character of text that the keyboard map lacks a spare key
    of its own, and leaves it there. xdotool would bind one key to each
    such character in turn and unbind it after the press; a client that
    reads the keyboard map late, on a busy machine, reads it unbound or
    bound to the next character, and the character is lost. A map that no
    longer changes reads the same however late it is read."""
    wanted = sorted({_keysym(c) for c in text if not c.isascii()})
    if not wanted:
        return
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    for name in ("XDisplayKeycodes", "XSync", "XCloseDisplay", "XFree"):
        getattr(x11, name).argtypes = None
    display = x11.XOpenDisplay(None)
    if not display:
        raise AssertionError("no X display to bind keys on")
    try:
        low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(ctypes.c_void_p(display), ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
        keys = [[table[k * per.value + i] for i in range(per.value)] for k in range(count)]
        x11.XFree(table)
        bound = {sym for syms in keys for sym in syms}
        spare = [low.value + k for k, syms in enumerate(keys) if not any(syms)]
        for sym in (sym for sym in wanted if sym not in bound):
            if not spare:
                raise AssertionError("no spare key left to bind a character to")
            x11.XChangeKeyboardMapping(display, spare.pop(), 1, (ctypes.c_ulong * 1)(sym), 1)
        x11.XSync(ctypes.c_void_p(display), 0)
    finally:
        x11.XCloseDisplay(ctypes.c_void_p(display))


def type_text(text):
    _bind_keys(text)
    xdotool("type", "--delay", "15", "--", text)


def press(key):
    xdotool("key", key)
