"""The client's speed, every figure as ours against a yardstick measured in
the same run, over interleaved rounds, with the machine's load:

  client CPU while one slow download runs         against its aria2's CPU
  client CPU while four fast downloads run        against its aria2's CPU
  menu click -> menu painted, four downloads      against the same, no download
  pointer -> hover repaint, four downloads        against the same, no download
  longest wait for a hover repaint around the
    end of a 1 GiB download                       against aria2's longest RPC answer
  download of one package                         against curl, same server and file
  start -> sign-in window mapped                  against the sign-in skin in a program
                                                  of the window framework alone
  sign-in click -> main window mapped             against the network calls of that path
  cover click -> first page painted, offline      against a bare WebKitWebView opening the
                                                  same cache folder and address
  resident memory, signed in                      against the framework-only program

Runs under a display (scripts/xvfb-run.sh) with nothing listening on
127.0.0.1:18080, 8888 or 10086; it starts the demo server, the client and
aria2 itself. The responsiveness, CPU and book figures come from
bench/books, the start-up ones from bench/client, the download from
bench/engine.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "books"))
sys.path.insert(0, os.path.join(HERE, "..", "client"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import books_bench as bb  # noqa: E402
import books_support as books  # noqa: E402
import client_bench as cb  # noqa: E402
import e2e_support as e2e  # noqa: E402

BIN = os.path.join(e2e.BUILD_DIR, "bin")
SLOW_RATE = 1 << 20  # bytes a second of the "slow" download
TEACHER_ID = "1001"
BOOK_ONE = "by01"


# -- figures ---------------------------------------------------------------------

class Row:
    """One figure: the values of ours and of the yardstick, round by round."""

    def __init__(self, label, unit, peer_label, target=None):
        self.label, self.unit, self.peer_label, self.target = label, unit, peer_label, target
        self.ours, self.peer = [], []
        self.cpu_ours, self.cpu_peer = [], []  # CPU s/GiB, where the row has them


def machine_busy():
    """(busy, total) jiffies of all CPUs, from /proc/stat."""
    with open("/proc/stat") as stat:
        fields = [int(v) for v in stat.readline().split()[1:]]
    idle = fields[3] + fields[4]
    return sum(fields) - idle, sum(fields)


def load_line():
    with open("/proc/loadavg") as loadavg:
        return "load average %s (%d CPUs)" % (" ".join(loadavg.read().split()[:3]), os.cpu_count())


def summary(values):
    if not values:
        return "-"
    return "%8.1f (%.1f-%.1f)" % (statistics.median(values), min(values), max(values))


def percentile(values, share):
    return bb.percentile(values, share) if values else float("nan")


# -- sessions of the client ------------------------------------------------------

def new_session():
    session = bb.Session()
    session.wait_aria2()
    return session


def cpu_window(session, seconds, active):
    """Percent of one core used by the client and by its aria2 over seconds
    while `active` downloads run; None when they did not run throughout."""
    aria2 = session.aria2_pid()
    client = session.client.process.pid
    wall0, client0, aria0 = time.monotonic(), bb.cpu_seconds(client), bb.cpu_seconds(aria2)
    time.sleep(seconds)
    if session.active_downloads() != active:
        return None
    wall = time.monotonic() - wall0
    return (100 * (bb.cpu_seconds(client) - client0) / wall,
            100 * (bb.cpu_seconds(aria2) - aria0) / wall)


def hover_and_menu(screen, session, events):
    """Hover repaint times and menu-click times, in ms."""
    rect, idle, point, rest = bb.hover_target(screen, session)
    hover, _ = bb.hover_times(screen, rect, idle, point, rest, events)
    menu, _, _ = bb.measure_menu_clicks(screen, session, max(5, events // 2))
    return [t * 1000 for t, _ in hover], [t * 1000 for t in menu]


def round_idle_and_slow(screen, server, rows, events):
    """A signed-in client with no download (memory, responsiveness), then
    one slow download (CPU)."""
    server.admin("/admin/package-rate?bytesPerSecond=%d" % SLOW_RATE)
    session = new_session()
    try:
        time.sleep(2)  # the grid's pictures and the notice settle
        rows["memory"].ours.append(cb.resident_kib(session.client.process.pid) / 1024)
        hover, menu = hover_and_menu(screen, session, events)
        rows["hover"].peer.extend(hover)
        rows["menu"].peer.extend(menu)
        session.start_download(1)
        e2e.wait_for(lambda: session.active_downloads() == 1, 30, "the slow download")
        time.sleep(1)
        figures = cpu_window(session, 5, 1)
        if figures:
            rows["cpu_slow"].ours.append(figures[0])
            rows["cpu_slow"].peer.append(figures[1])
    finally:
        session.remove()


def round_four(screen, server, rows, events):
    """Four unthrottled downloads: CPU, then hover and menu clicks."""
    server.admin("/admin/package-rate?bytesPerSecond=0")
    session = new_session()
    try:
        bb.start_four(session)
        figures = cpu_window(session, 3, 4)
        if figures:
            rows["cpu_four"].ours.append(figures[0])
            rows["cpu_four"].peer.append(figures[1])
        hover, menu = hover_and_menu(screen, session, events)
        if session.active_downloads() == 4:
            rows["hover"].ours.extend(hover)
            rows["menu"].ours.extend(menu)
    finally:
        session.remove()


class RpcProbe(threading.Thread):
    """aria2's answer time to a status call, every 20 ms: the longest one."""

    def __init__(self, session):
        super().__init__(daemon=True)
        self.session, self.longest, self.complete_at, self.stop = session, 0.0, None, False

    def run(self):
        gid = None
        while not self.stop:
            begin = time.monotonic()
            active = self.session.aria2("aria2.tellActive", ["gid"])
            stopped = self.session.aria2("aria2.tellStopped", 0, 10, ["gid", "status"])
            self.longest = max(self.longest, time.monotonic() - begin)
            if active:
                gid = active[0]["gid"]
            if self.complete_at is None and stopped and any(
                    s["status"] == "complete" and s["gid"] == gid for s in stopped):
                self.complete_at = time.monotonic()
            time.sleep(0.02)


def round_completion(screen, server, rows):
    """One 1 GiB download to its end: the longest hover repaint from 2 s
    before aria2 reports it complete until 2 s after."""
    server.admin("/admin/package-rate?bytesPerSecond=0")
    session = new_session()
    try:
        rect, idle, point, rest = bb.hover_target(screen, session)
        session.start_download(5)
        probe = RpcProbe(session)
        probe.start()
        deadline = time.monotonic() + 300

        def ended():
            if probe.complete_at is not None and time.monotonic() > probe.complete_at + 2:
                return True
            return time.monotonic() > deadline
        times, missed = bb.hover_times(screen, rect, idle, point, rest, 0, until=ended)
        probe.stop = True
        probe.join()
        if probe.complete_at is None:
            print("  (the 1 GiB download did not complete)", file=sys.stderr)
            return
        around = [t * 1000 for t, sent in times if probe.complete_at - 2 <= sent]
        if missed:
            around.append(5000.0)
        rows["freeze"].ours.append(max(around) if around else float("nan"))
        rows["freeze"].peer.append(probe.longest * 1000)
    finally:
        session.remove()


def mapped(title, since, timeout=60):
    window = e2e.wait_for(lambda: (e2e.visible_windows(title) or [None])[-1], timeout,
                          "window " + title, interval=0.002)
    return window, (time.monotonic() - since) * 1000


def round_start(rows):
    """Process start -> sign-in window mapped, the client and the
    framework-only program in turn; then the sign-in click."""
    folder = e2e.ProgramFolder()
    client = e2e.Client(folder)
    try:
        bare = subprocess.Popen([os.path.join(BIN, "bare_sign_in"), folder.path], cwd=folder.path,
                                env=client.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started = time.monotonic()
        try:
            window, ms = mapped("pBareSignIn", started)
            rows["start"].peer.append(ms)
            time.sleep(0.3)
            rows["memory"].peer.append(cb.resident_kib(bare.pid) / 1024)
        finally:
            bare.kill()
            bare.wait()
        started = time.monotonic()
        client.start()
        window, ms = mapped("pSignIn", started)
        rows["start"].ours.append(ms)
        e2e.replace_text(window, e2e.SIGN_IN, "id", e2e.TEACHER[0])
        e2e.replace_text(window, e2e.SIGN_IN, "password", e2e.TEACHER[1])
        e2e.xdotool("mousemove", "--window", window, *e2e.SIGN_IN["sign"])
        time.sleep(0.3)
        clicked = time.monotonic()
        e2e.xdotool("click", "1")
        main_window, ms = mapped("pMainUi", clicked)
        rows["sign_in"].ours.append(ms)
        e2e.click_control(main_window, e2e.MAIN_WINDOW, "closebtn")
        client.wait_exit(60)
    finally:
        client.stop()
        folder.remove()
    rows["sign_in"].peer.append(cb.network_times()[1] * 1000)


def engine_rounds(rows, mib, rounds, program_bin):
    """bench/engine's download rounds: the engine and curl on one file, each
    timed until its file is on disk, with the downloader's CPU time."""
    result = subprocess.run([os.path.join(program_bin, "engine_bench"), str(mib), str(rounds)],
                            capture_output=True, text=True)
    for line in result.stdout.splitlines():
        if not line.startswith("round "):
            continue
        # An older build's engine_bench prints no CPU times.
        engine = re.search(r"engine, 10 ms polling ([\d.]+) s(?: \(cpu ([\d.]+) s\))?", line)
        curl = re.search(r"curl alone ([\d.]+) s(?: \(cpu ([\d.]+) s\))?", line)
        if engine and curl:
            rows["download"].ours.append(mib / float(engine.group(1)))
            rows["download"].peer.append(mib / float(curl.group(1)))
            if engine.group(2) and curl.group(2):
                rows["download"].cpu_ours.append(float(engine.group(2)) * 1024 / mib)
                rows["download"].cpu_peer.append(float(curl.group(2)) * 1024 / mib)
    if not rows["download"].ours:
        print(result.stdout, result.stderr, file=sys.stderr)


# -- book opening ------------------------------------------------------------------

class BareBookView:
    """bench/speed's bare_book_view, driven through its standard input."""

    def __init__(self, address, data_folder, geometry):
        self.process = subprocess.Popen(
            [os.path.join(BIN, "bare_book_view"), address, data_folder, *map(str, geometry)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self._answer()

    def _answer(self):
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError("bare_book_view ended")

    def command(self, word):
        self.process.stdin.write(word + "\n")
        self.process.stdin.flush()
        self._answer()

    def close(self):
        self.process.stdin.close()
        self.process.wait(30)


def book_rounds(screen, rows, rounds, work, program_build):
    """The client caches book 1 with the server up, the server is stopped,
    and the book is opened in turn by the client and by the bare view, each
    timed to the page of its own first, settled opening. The measured
    build's own recorder makes the package: the server's default is the one
    in <checkout>/build, which another build folder need not have."""
    recorder = os.path.join(program_build, "bin", "book-recorder")
    server = e2e.DemoServer("--quiet", "--package-rate", "0", "--book-recorder", recorder)
    session = None
    bare = None
    try:
        session = new_session()
        session.start_download(1)
        e2e.wait_for(lambda: session.item(1).get("state") == "Unpacked", 180, "the cached book")
        server.stop()
        try:
            box = e2e.wait_window("msgwnd2", 15)
            e2e.click(box, *e2e.CONFIRM_BOX["closebtn"])
            e2e.wait_no_window("msgwnd2", 15)
        except AssertionError:
            pass
        bb.open_book(screen, session)
        ours_painted = bb.settled_page(screen)
        viewer = e2e.wait_window("BookBrowser")
        geometry = e2e.window_geometry(viewer)
        e2e.screenshot(viewer, "bench", "speed-book-open")
        bb.close_book()
        # The bare view gets a copy of the cache folder, so neither changes
        # what the other reads.
        data = os.path.join(work, "bare-book")
        shutil.copytree(os.path.join(session.folder.path, "MyCaChe", "book1"), data, symlinks=True)
        address = "%s/books/%s/index.html?id=%s&name=null" % (e2e.BASE_URL, BOOK_ONE, TEACHER_ID)
        bare = BareBookView(address, data, geometry)
        bare.command("open")
        peer_painted = bb.settled_page(screen, "BareBookView")
        bare.command("close")
        for _ in range(rounds):
            clicked = bb.open_book(screen, session)
            shown = bb.wait_pixels(screen, bb.PAGE_CONTENT, lambda p: p == ours_painted, 60)
            rows["book"].ours.append((shown - clicked) * 1000 if shown else float("nan"))
            bb.close_book()
            asked = time.monotonic()
            bare.process.stdin.write("open\n")
            bare.process.stdin.flush()
            shown = bb.wait_pixels(screen, bb.PAGE_CONTENT, lambda p: p == peer_painted, 60)
            bare._answer()
            rows["book"].peer.append((shown - asked) * 1000 if shown else float("nan"))
            bare.command("close")
            time.sleep(0.5)
    finally:
        if bare:
            bare.close()
        if session:
            session.remove()
        server.stop()


# -- the run -------------------------------------------------------------------------

def attempt(part, *args):
    """Runs one part of a round; a part that fails is reported and leaves its
    figures out, the others go on."""
    try:
        part(*args)
    except Exception as failure:  # noqa: BLE001 (any failure of a part)
        print("  %s failed: %s" % (part.__name__, failure), flush=True)


def make_rows():
    return {
        "cpu_slow": Row("client CPU, one slow download (% of a core)", "%", "its aria2", 2),
        "cpu_four": Row("client CPU, four fast downloads (% of a core)", "%", "its aria2", 3),
        "menu": Row("menu click -> menu painted, four downloads (ms)", "ms", "no download"),
        "hover": Row("pointer -> hover repaint, four downloads (ms)", "ms", "no download"),
        "freeze": Row("longest hover repaint around a 1 GiB download's end (ms)", "ms",
                      "aria2's longest RPC answer", 100),
        "download": Row("download of one package (MiB/s)", "MiB/s", "curl"),
        "start": Row("start -> sign-in window mapped (ms)", "ms", "framework-only program"),
        "sign_in": Row("sign-in click -> main window mapped (ms)", "ms", "its network calls", 80),
        "book": Row("cover click -> first page painted, offline (ms)", "ms", "bare WebKitWebView"),
        "memory": Row("resident memory, signed in (MiB)", "MiB", "framework-only program", 80),
    }


def verdict(key, row):
    """Whether the row's target is met, as a word."""
    if not row.ours:
        return "no figure"
    ours = statistics.median(row.ours)
    peer = statistics.median(row.peer) if row.peer else None
    if key in ("menu", "hover"):
        ok = percentile(row.ours, 0.99) <= 30 and max(row.ours) <= 100
    elif key == "download":
        ok = peer is not None and ours >= 0.8 * peer
    elif key == "start":
        ok = peer is not None and ours <= 1.2 * peer
    elif key == "book":
        ok = peer is not None and ours <= 1.2 * peer
    elif key == "freeze":
        ok = max(row.ours) <= 100
    else:
        ok = ours <= row.target
    return "met" if ok else "MISSED"


def report(rows, busy_share, loads):
    print()
    print("speed_bench: medians (range) over the rounds; %s" % "; ".join(loads))
    print("machine busy over the run: %.0f %% of all CPUs" % busy_share)
    print("%-58s %-22s %-22s %-8s %s" % ("figure", "ours", "yardstick", "ratio", "target"))
    for key, row in rows.items():
        ratio = ""
        if row.ours and row.peer and statistics.median(row.peer):
            ratio = "%.2fx" % (statistics.median(row.ours) / statistics.median(row.peer))
        print("%-58s %-22s %-22s %-8s %s" % (row.label, summary(row.ours), summary(row.peer), ratio,
                                             verdict(key, row)))
        print("    yardstick: %s; ours n=%d, yardstick n=%d" % (row.peer_label, len(row.ours),
                                                                  len(row.peer)))
        if row.cpu_ours:
            print("    CPU s/GiB: aria2 %s, curl %s" % (summary(row.cpu_ours), summary(row.cpu_peer)))
        if key in ("menu", "hover"):
            for name, values in (("ours", row.ours), ("yardstick", row.peer)):
                if values:
                    print("    %-9s p50 %6.1f  p99 %6.1f  max %6.1f ms" % (
                        name, percentile(values, 0.5), percentile(values, 0.99), max(values)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--events", type=int, default=20, help="hover events per round")
    parser.add_argument("--package-mib", type=int, default=1024, help="the finishing download's size")
    parser.add_argument("--four-mib", type=int, default=2048, help="each of the four downloads")
    parser.add_argument("--engine-mib", type=int, default=512)
    parser.add_argument("--program-build", default=e2e.BUILD_DIR,
                        help="the build whose program folder and engine are measured (another "
                             "build's, to measure it against the same yardsticks)")
    parser.add_argument("--skip", default="",
                        help="comma-separated parts to leave out: client,engine,book, "
                             "completion (the client rounds' 1 GiB download end), or downloads "
                             "(every download round of the client: start and sign-in only)")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("needs an X display: run under scripts/xvfb-run.sh")
    skip = set(filter(None, args.skip.split(",")))
    e2e.DIST_DIR = os.path.join(args.program_build, "dist")
    e2e.paths.DIST_DIR = e2e.DIST_DIR  # where the program folders are copied from
    rows = make_rows()
    screen = bb.Screen()
    loads = ["at start " + load_line()]
    busy0 = machine_busy()
    work = tempfile.mkdtemp(prefix="velquin-speed-bench-")
    try:
        if "client" not in skip and "downloads" in skip:
            with e2e.DemoServer("--quiet", "--book-recorder", "none", work=work):
                for r in range(1, args.rounds + 1):
                    print("round %d of %d: %s" % (r, args.rounds, load_line()), flush=True)
                    attempt(round_start, rows)
            loads.append("after the client rounds " + load_line())
        elif "client" not in skip:
            print("Making the packages ...", flush=True)
            packages = os.path.join(work, "packages")
            os.makedirs(packages)
            four = bb.stored_package(os.path.join(work, "four"), args.four_mib)
            for k in range(1, 5):
                os.link(four, os.path.join(packages, "by%02d.7z" % k))
            finishing = bb.stored_package(os.path.join(work, "finishing"), args.package_mib)
            os.link(finishing, os.path.join(packages, "by05.7z"))
            with e2e.DemoServer("--quiet", "--book-recorder", "none", work=work) as server:
                for r in range(1, args.rounds + 1):
                    print("round %d of %d: %s" % (r, args.rounds, load_line()), flush=True)
                    attempt(round_start, rows)
                    attempt(round_idle_and_slow, screen, server, rows, args.events)
                    attempt(round_four, screen, server, rows, args.events)
                    if "completion" not in skip:
                        attempt(round_completion, screen, server, rows)
            loads.append("after the client rounds " + load_line())
        if "engine" not in skip:
            print("Download rounds (bench/engine) ...", flush=True)
            attempt(engine_rounds, rows, args.engine_mib, args.rounds,
                    os.path.join(args.program_build, "bin"))
            loads.append("after the download rounds " + load_line())
        if "book" not in skip:
            print("Book opening rounds ...", flush=True)
            attempt(book_rounds, screen, rows, args.rounds, work, args.program_build)
            loads.append("after the book rounds " + load_line())
    finally:
        shutil.rmtree(work, ignore_errors=True)
    busy1 = machine_busy()
    busy_share = 100.0 * (busy1[0] - busy0[0]) / max(1, busy1[1] - busy0[1])
    report(rows, busy_share, loads)


if __name__ == "__main__":
    main()
