"""Books under load, with the real client, its aria2 and the demo server on
127.0.0.1:

  1. CPU time of Velquin.exe while four books download at full speed,
     against the CPU time of its aria2 over the same interval;
  2. responsiveness of the main window while four books download: a
     real XTest pointer motion onto a header button and off it again, timed
     to the window's repaint of the button's hover state, and a real XTest
     click on the footer's "function" button, timed to its menu window's
     pixels (both read back from the screen), p50 and p99;
  3. book open, offline (demo server stopped after sign-in and caching):
     cover click to the book's first page painted, from the cache folder
     (the page's content on the screen equal to that of a first, untimed
     opening left to settle).

The packages of 1 and 2 are stored (uncompressed) 7z archives of the size
given, placed where the demo server keeps its packages, and sent unthrottled.
"""

import argparse
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import books_support as books  # noqa: E402
import e2e_support as e2e  # noqa: E402

# Header buttons whose hover state is looked for, in window coordinates, and
# a resting point on the header away from them.
HOVER_CANDIDATES = [("msg", e2e.MAIN_WINDOW["msg"]), ("closebtn", e2e.MAIN_WINDOW["closebtn"])]
REST_POINT = (700, 32)
PROBE_HALF = 8
# The book page's button that closes the viewer.
CLOSE_WINDOW_BUTTON = (479, 463)
# The page above its buttons (whose focus and hover states vary from one
# opening to the next): title, cover and first lesson.
PAGE_CONTENT = (0, 0, 1920, 420)


# -- X: real input through XTest, pixels read back from the root window -----

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int)]


class Screen:
    Z_PIXMAP = 2

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)

    def click(self):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)

    def pixels(self, x, y, width, height):
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF,
                                   self.Z_PIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed")
        content = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
        self.x11.XFree(image.contents.data)
        self.x11.XFree(image)
        return content


def wait_pixels(screen, rect, condition, timeout=5.0):
    """Monotonic time at which the pixels of rect first meet condition."""
    deadline = time.monotonic() + timeout
    while True:
        now = time.monotonic()
        if condition(screen.pixels(*rect)):
            return now
        if now > deadline:
            return None
        time.sleep(0.0005)


# -- the program under test ----------------------------------------------------

def cpu_seconds(pid):
    """User plus system CPU time of a process, from /proc/<pid>/stat."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def stored_package(folder, size_mib):
    """A stored 7z package of a page and size_mib MiB of incompressible filler."""
    content = os.path.join(folder, "content")
    os.makedirs(content)
    with open(os.path.join(content, "index.html"), "w") as page:
        page.write("<!doctype html><title>bench</title><p>bench book</p>\n")
    with open(os.path.join(content, "filler.bin"), "wb") as filler:
        for _ in range(size_mib):
            filler.write(os.urandom(1 << 20))
    archive = os.path.join(folder, "bench.7z")
    subprocess.run(["7z", "a", "-t7z", "-mx0", "-bd", "-y", archive, "."], cwd=content, check=True,
                   stdout=subprocess.DEVNULL)
    shutil.rmtree(content)
    return archive


class Session:
    """A signed-in client in a fresh program folder."""

    def __init__(self):
        self.folder = e2e.ProgramFolder()
        e2e.write_plain_user_record(self.folder, *e2e.TEACHER)
        self.client = e2e.Client(self.folder).start()
        self.window = e2e.wait_window("pMainUi", 60)
        self.origin = e2e.window_geometry(self.window)[:2]

    def wait_aria2(self):
        e2e.wait_for(lambda: self.aria2("aria2.getVersion"), 30, "the client's aria2")

    def aria2(self, method, *params):
        try:
            return books.aria2_call(self.folder, method, *params)
        except OSError:
            return None

    def aria2_pid(self):
        pids = e2e.download_utilities(self.folder)
        return pids[0] if pids else None

    def item(self, k):
        listed = books.read_download_list(self.folder.path)
        return listed["items"].get("download%d" % k, {}) if listed else {}

    def click_item(self, k, control):
        x, y = books.grid_point(self.origin, k, control)
        e2e.xdotool("mousemove", x, y, "sleep", "0.3", "mousedown", "1", "sleep", "0.1", "mouseup", "1")

    def start_download(self, k):
        for _ in range(5):
            self.click_item(k, "download_idle")
            try:
                return e2e.wait_for(lambda: self.item(k).get("gid", "error") != "error" and
                                    self.item(k)["gid"], 5, "download %d" % k)
            except AssertionError:
                pass
        raise AssertionError("the download of book %d did not start" % k)

    def active_downloads(self):
        return len(self.aria2("aria2.tellActive", ["gid"]) or [])

    def close(self):
        e2e.click(self.window, *e2e.MAIN_WINDOW["closebtn"])
        try:
            self.client.wait_exit(30)
        except subprocess.TimeoutExpired:
            pass
        self.client.stop()

    def remove(self):
        self.client.stop()
        self.folder.remove()


def start_four(session):
    """Four books at once. The client downloads one book at a time (a click
    on another pauses the running one), so the three it paused are resumed
    in its aria2 directly: aria2 then carries four transfers while the
    client polls the one it shows."""
    gids = [session.start_download(k) for k in range(1, 5)]
    for gid in gids:
        session.aria2("aria2.unpause", gid)
    try:
        e2e.wait_for(lambda: session.active_downloads() == 4, 60, "four active downloads")
    except AssertionError:
        print("aria2 active:", session.aria2("aria2.tellActive", ["gid", "status"]),
              "stopped:", session.aria2("aria2.tellStopped", 0, 10, ["gid", "status", "errorMessage"]),
              "items:", [session.item(k) for k in range(1, 5)], file=sys.stderr)
        raise


# -- 1. CPU while four books download -------------------------------------------

def measure_cpu(session, seconds):
    start_four(session)
    aria2 = session.aria2_pid()
    client = session.client.process.pid
    wall0, client0, aria0 = time.monotonic(), cpu_seconds(client), cpu_seconds(aria2)
    # The window ends early when a download finishes (its unpacking is not
    # what is measured); the check is one cheap status call every half second.
    while time.monotonic() - wall0 < seconds and session.active_downloads() == 4:
        time.sleep(0.5)
    wall = time.monotonic() - wall0
    return wall, cpu_seconds(client) - client0, cpu_seconds(aria2) - aria0


# -- 2. responsiveness while four books download --------------------------------

def hover_target(screen, session):
    """A header button whose pixels change under the pointer: the rectangle
    read back, its pixels at rest, the button's and the resting screen point."""
    rest = (session.origin[0] + REST_POINT[0], session.origin[1] + REST_POINT[1])
    for _, (x, y) in HOVER_CANDIDATES:
        point = (session.origin[0] + x, session.origin[1] + y)
        rect = (point[0] - PROBE_HALF, point[1] - PROBE_HALF, 2 * PROBE_HALF, 2 * PROBE_HALF)
        screen.move(*rest)
        time.sleep(0.5)
        idle = screen.pixels(*rect)
        screen.move(*point)
        if wait_pixels(screen, rect, lambda p: p != idle, 2.0):
            screen.move(*rest)
            if wait_pixels(screen, rect, lambda p: p == idle, 2.0):
                return rect, idle, point, rest
    raise AssertionError("no header button shows a hover state")


def measure_responsiveness(screen, session, events, downloads=True):
    """Hover repaint times; with downloads, while four books download."""
    if downloads:
        start_four(session)
    rect, idle, point, rest = hover_target(screen, session)
    times, missed = hover_times(screen, rect, idle, point, rest, events)
    still_four = session.active_downloads() == 4
    return times, missed, still_four


def hover_times(screen, rect, idle, point, rest, events, until=None):
    """The pointer onto the button and off it again, each motion timed to
    the button's repaint: the times (with the monotonic time of each motion)
    and the number of motions unanswered within 5 s. Ends after events
    motions, or once until() is true when given."""
    times, missed = [], 0
    done, onto = 0, True
    while (done < events) if until is None else not until():
        done += 1
        sent = time.monotonic()
        screen.move(*(point if onto else rest))
        answered = wait_pixels(screen, rect, (lambda p: p != idle) if onto else (lambda p: p == idle))
        if answered is None:
            missed += 1
            screen.move(*rest)
            wait_pixels(screen, rect, lambda p: p == idle)
            onto = True
        else:
            onto = not onto
            times.append((answered - sent, sent))
        time.sleep(0.05)
    return times, missed


def measure_menu_clicks(screen, session, events):
    """A real click on the footer's "function" button, timed to the menu
    window's pixels on the screen; between clicks the menu is closed by a
    click on the footer beside the button (the menu goes when it loses the
    focus). Run right after the hover events, the downloads still going."""
    button = (session.origin[0] + e2e.MAIN_WINDOW["function"][0],
              session.origin[1] + e2e.MAIN_WINDOW["function"][1])
    footer = (session.origin[0] + 500, session.origin[1] + 660)

    def close_menu():
        screen.move(*footer)
        screen.click()
        e2e.wait_no_window("pMenu", 10)
        screen.move(*button)
    screen.move(*button)
    time.sleep(0.3)
    screen.click()
    menu = e2e.wait_window("pMenu", 10)
    x, y, width, height = e2e.window_geometry(menu)
    rect = (x + width // 4, y + height // 4, width // 2, height // 2)
    close_menu()
    time.sleep(0.3)
    idle = screen.pixels(*rect)
    times, missed = [], 0
    for _ in range(events):
        sent = time.monotonic()
        screen.click()
        answered = wait_pixels(screen, rect, lambda p: p != idle)
        if answered is None:
            missed += 1
        else:
            times.append(answered - sent)
        close_menu()
        wait_pixels(screen, rect, lambda p: p == idle)
        time.sleep(0.05)
    return times, missed, session.active_downloads() == 4


# -- 3. book open, offline ------------------------------------------------------

def open_book(screen, session):
    """Clicks the cover of book 1; the monotonic time of the click."""
    x, y = books.grid_point(session.origin, 1, "book")
    screen.move(x, y)
    time.sleep(0.3)
    clicked = time.monotonic()
    screen.click()
    return clicked


def close_book():
    # A click that lands while the page is still busy may go unanswered:
    # clicked again until the viewer goes.
    for _ in range(6):
        e2e.xdotool("mousemove", *CLOSE_WINDOW_BUTTON, "sleep", "0.3", "click", "1")
        try:
            e2e.wait_no_window("BookBrowser", 10)
            break
        except AssertionError:
            pass
    e2e.wait_no_window("BookBrowser", 30)
    e2e.wait_window("pMainUi")
    time.sleep(0.5)


def settled_page(screen, title="BookBrowser"):
    """The screen once the viewer (the window titled title) shows the book
    and nothing changes for two seconds: what a painted first page looks like."""
    e2e.wait_window(title, 60)
    previous = None
    while True:
        time.sleep(2)
        data = screen.pixels(*PAGE_CONTENT)
        if data == previous:
            return data
        previous = data


def measure_book_open(screen, runs):
    """The client signs in and caches book 1 with the server up (it signs in
    only through the server); the server is then stopped and the book opened."""
    server = e2e.DemoServer("--quiet", "--package-rate", "0")
    times = []
    session = None
    try:
        session = Session()
        session.wait_aria2()
        session.start_download(1)
        e2e.wait_for(lambda: session.item(1).get("state") == "Unpacked", 120, "the cached book")
        server.stop()
        # The client tells of the lost server connection in a box; it is
        # closed first, as a teacher would.
        try:
            box = e2e.wait_window("msgwnd2", 15)
            e2e.screenshot(box, "bench", "offline-box")
            e2e.click(box, *e2e.CONFIRM_BOX["closebtn"])
            e2e.wait_no_window("msgwnd2", 15)
        except AssertionError:
            pass
        # An untimed first opening shows what the painted page looks like;
        # the timed ones end when the screen shows exactly that.
        open_book(screen, session)
        painted = settled_page(screen)
        e2e.screenshot(e2e.wait_window("BookBrowser"), "bench", "book-open-offline")
        close_book()
        for _ in range(runs):
            clicked = open_book(screen, session)
            shown = wait_pixels(screen, PAGE_CONTENT, lambda p: p == painted, 60)
            if shown is None:
                e2e.screenshot(e2e.wait_window("BookBrowser"), "bench", "book-open-differs")
                raise AssertionError("the book's page did not appear as in the first opening")
            times.append(shown - clicked)
            close_book()
    finally:
        if session:
            session.remove()
        server.stop()
    return times


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def print_latencies(times):
    ms = [t * 1000 for t in times]
    if ms:
        print("   p50 %7.1f ms   p99 %7.1f ms   max %7.1f ms   (target p99 < 100 ms)"
              % (percentile(ms, 0.5), percentile(ms, 0.99), max(ms)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--package-mib", type=int, default=2048,
                        help="size of each of the four packages of 1 and 2 (one file, hard links)")
    parser.add_argument("--cpu-seconds", type=float, default=10)
    parser.add_argument("--events", type=int, default=40)
    parser.add_argument("--opens", type=int, default=5)
    parser.add_argument("--skip", default="", help="comma-separated parts to leave out: cpu,ui,open")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("needs an X display: run under scripts/xvfb-run.sh")
    skip = set(filter(None, args.skip.split(",")))
    screen = Screen()

    if not {"cpu", "ui"} <= skip:
        work = tempfile.mkdtemp(prefix="velquin-bench-books-")
        try:
            archive = stored_package(work, args.package_mib)
            size = os.path.getsize(archive)
            os.makedirs(os.path.join(work, "packages"))
            for k in range(1, 5):
                os.link(archive, os.path.join(work, "packages", "by%02d.7z" % k))
            with e2e.DemoServer("--quiet", "--package-rate", "0", "--book-recorder", "none",
                                work=work):
                session = Session()
                try:
                    session.wait_aria2()
                    if "cpu" not in skip:
                        wall, client, aria2 = measure_cpu(session, args.cpu_seconds)
                        print("1. CPU while four books download (%.0f MiB packages, unthrottled), "
                              "over %.1f s:" % (size / (1 << 20), wall))
                        print("   Velquin.exe  %6.2f s  = %5.1f %% of one core   (target < 5 %%)"
                              % (client, 100 * client / wall))
                        print("   aria2        %6.2f s  = %5.1f %% of one core   client/aria2 = %.3f"
                              % (aria2, 100 * aria2 / wall, client / aria2 if aria2 else 0))
                    if "ui" not in skip:
                        if "cpu" not in skip:  # a fresh client and aria2, four new downloads
                            session.remove()
                            session = Session()
                            session.wait_aria2()
                        times, missed, still_four = measure_responsiveness(screen, session,
                                                                           args.events)
                        times = [t for t, _ in times]
                        print("2. Pointer motion -> hover repaint while four books download "
                              "(%d events, %d unanswered in 5 s, four still active at the end: %s):"
                              % (len(times) + missed, missed, still_four))
                        print_latencies(times)
                        times, missed, still_four = measure_menu_clicks(screen, session,
                                                                        args.events // 2)
                        print("   Click on \"function\" -> menu window painted (%d events, %d "
                              "unanswered in 5 s, four still active at the end: %s):"
                              % (len(times) + missed, missed, still_four))
                        print_latencies(times)
                finally:
                    session.remove()
        finally:
            shutil.rmtree(work, ignore_errors=True)

    if "open" not in skip:
        times = measure_book_open(screen, args.opens)
        ms = [t * 1000 for t in times]
        print("3. Book open offline, cover click -> first page painted (%d runs):" % len(ms))
        print("   median %7.1f ms   runs %s" % (statistics.median(ms),
                                               " ".join("%.0f" % t for t in ms)))


if __name__ == "__main__":
    main()
