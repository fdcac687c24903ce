"""A small harness for the updater's end-to-end tests: program folders copied
from build/dist, the demo server, a file server for test packages, the
updater started as the client starts it, processes, X windows and real
pointer input (xdotool), and window captures.

The tests run under Xvfb inside their own network and process namespace
(ctest with xvfb-run through /work/isolated in development, CI likewise)."""

import hashlib
import http.server
import json
import os
import queue
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

DIST = os.environ["VQ_DIST_DIR"]
SOURCE = os.environ["VQ_SOURCE_DIR"]
STARTER = os.environ["VQ_STARTER"]
CAPTURE = os.environ["VQ_CAPTURE"]
SCREENSHOTS = os.environ["VQ_SCREENSHOTS"]
DEMO_BASE = "http://127.0.0.1:18080"  # the build's update server and probe address

sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import run_janitor  # noqa: E402

# Every temporary folder of the run lies below this one; whatever runs from
# there is ended with the run, even when ctest kills it on a time-out.
RUN_FOLDER = run_janitor.start("vq-updater-run-")

# No helper program may wait unbounded: a hang becomes the test's failure.
TOOL_TIMEOUT = 30
# What a test waits for at most, as a hang guard only.
TEST_DEADLINE = 120


def run_tool(command, **options):
    """subprocess.run, bounded in time."""
    try:
        return subprocess.run(command, timeout=options.pop("timeout", TOOL_TIMEOUT), **options)
    except subprocess.TimeoutExpired:
        raise AssertionError("%s did not finish in time" % os.path.basename(command[0]))

# Stands in for the client: records each start (its working folder), then
# runs until it is ended, as the real client does.
STAND_IN_CLIENT = """#!/bin/sh
pwd >> "$(dirname "$0")/client-starts.log"
while :; do sleep 0.2; done
"""


def wait_for(condition, timeout=30, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def windows_path(posix):
    return "Z:" + posix.replace("/", "\\")


class ProgramFolder:
    """A copy of build/dist under a folder name of the test's choice, with the
    stand-in client and the installed 1.0.0 client's version.txt."""

    def __init__(self, name, real_client=False):
        self.root = tempfile.mkdtemp(prefix="vq-updater-")
        self.path = os.path.join(self.root, name)
        shutil.copytree(DIST, self.path, symlinks=True)
        if not real_client:
            client = os.path.join(self.path, "Velquin.exe")
            if os.path.exists(client):
                os.remove(client)
            with open(client, "w") as f:
                f.write(STAND_IN_CLIENT)
            os.chmod(client, 0o755)
        self.write("version.txt", "Velquin 1.0.0\n")

    @property
    def windows(self):
        return windows_path(self.path)

    def file(self, *parts):
        return os.path.join(self.path, *parts)

    def read(self, *parts, mode="r"):
        with open(self.file(*parts), mode) as f:
            return f.read()

    def write(self, name, text):
        with open(self.file(name), "w") as f:
            f.write(text)

    def client_starts(self):
        try:
            return self.read("client-starts.log").splitlines()
        except FileNotFoundError:
            return []

    def start_client(self):
        return subprocess.Popen([self.file("Velquin.exe")], cwd=self.path)

    def version_record(self):
        """clientVer.dat as (path, version, size, updates), or None."""
        try:
            data = self.read("clientVer.dat", mode="rb")
        except FileNotFoundError:
            return None
        assert len(data) == 630, len(data)
        fields, offset = [], 0
        for width in (255, 20, 20, 20):
            text = data[offset:offset + width * 2].decode("utf-16-le")
            fields.append(text.split("\0", 1)[0])
            offset += width * 2
        return tuple(fields)

    def archives(self):
        folder = self.file("KJ_DowndLoads")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def remove(self):
        # What runs from the folder ends with it: a client ended by force leaves
        # its aria2 behind, which would answer the next test's engine on the
        # same port, and an updater left waiting on a box would cover the next
        # test's windows.
        if not run_janitor.end_processes_using(self.root):
            raise AssertionError("processes of the program folder did not end")
        shutil.rmtree(self.root, ignore_errors=True)


class Server:
    """A server process of ours; ended with the test."""

    def __init__(self, command, cwd=None):
        self.process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        # Read on a thread of its own, so that waiting for a line is bounded.
        self.lines = queue.Queue()
        threading.Thread(target=self._read_lines, daemon=True).start()

    def _read_lines(self):
        with self.process.stdout:
            for line in self.process.stdout:
                self.lines.put(line)
        self.lines.put("")

    def read_line(self, timeout=60):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("server did not answer in time")
        if not line:
            raise AssertionError("server ended before it was ready")
        return line.strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdin.close()


class DemoServer(Server):
    def __init__(self, offer="1.0.1", data=None):
        self.work = tempfile.mkdtemp(prefix="vq-demo-")
        extra = ["--data", data] if data else []
        super().__init__([sys.executable, os.path.join(SOURCE, "tools/demo-server/server.py"),
                          "--quiet", "--work", self.work, "--offer-client", offer] + extra)
        while self.read_line() != "ready":
            pass

    def post(self, path):
        with urllib.request.urlopen(urllib.request.Request(DEMO_BASE + path, data=b"")) as reply:
            return reply.read().decode("utf-8")

    def offer_for(self, version):
        """The update server's reply to the client's query, parsed."""
        return json.loads(self.post(
            "/prepare/tarskmanager!getClientUpdate.action?clientVer=" + version))

    def stop(self):
        super().stop()
        shutil.rmtree(self.work, ignore_errors=True)


class FileServer(Server):
    """Serves a folder on a free port; rate in bytes per second (0: full speed)."""

    def __init__(self, root, rate=0):
        super().__init__([sys.executable, os.path.join(SOURCE, "tests/support/file_server.py"),
                          "--root", root, "--rate", str(rate)])
        self.base = "http://127.0.0.1:%s" % self.read_line()


def tree_digest(root, skip=()):
    """Every entry below root by its relative path: a folder, a link and its
    target, or a file and its content's hash. Names in skip (relative paths)
    are left out with everything below them."""
    found = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            if relative in skip:
                continue
            if os.path.islink(path):
                found[relative] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                found[relative] = ("folder",)
            else:
                with open(path, "rb") as f:
                    found[relative] = ("file", hashlib.sha256(f.read()).hexdigest())
        folders[:] = [name for name in folders
                      if os.path.relpath(os.path.join(folder, name), root) not in skip]
    return found


def pack_7z(archive, folder, entries):
    """A 7z archive of the entries as given (relative to folder; "../" and
    absolute entries are kept as they are written)."""
    run_tool(["7z", "a", "-t7z", "-bd", "-y", "-spf", archive] + entries, cwd=folder,
             check=True, stdout=subprocess.DEVNULL)


class ClientAria2:
    """The client's own aria2 (port 10086) as its engine starts it from the
    program folder, driven over JSON-RPC."""

    def __init__(self, folder):
        binary = folder.file("Resources", "plugins", "binary")
        # The shipped aria2.conf has no secret (the engine makes one at its
        # first start); this aria2 gets one of the test's own.
        self.secret = secrets.token_hex(24)
        self.process = subprocess.Popen(
            [os.path.join(binary, "aria2c.exe"), "--enable-rpc=true",
             "--conf-path=" + os.path.join(binary, "aria2.conf"), "--rpc-secret=" + self.secret,
             "--dir=" + folder.file("KJ_DowndLoads")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: self.call("aria2.getVersion", quiet=True), 15, "the client's aria2")
        except AssertionError:
            self.stop()
            raise

    def call(self, method, *params, quiet=False):
        body = json.dumps({"jsonrpc": "2.0", "id": "t", "method": method,
                           "params": ["token:" + self.secret] + list(params)}).encode()
        request = urllib.request.Request("http://127.0.0.1:10086/jsonrpc", data=body)
        try:
            with urllib.request.urlopen(request, timeout=5) as reply:
                return json.loads(reply.read())["result"]
        except OSError:
            if quiet:
                return None
            raise

    def stop(self):
        self.process.kill()
        self.process.wait()


class UpdaterAria2Watch:
    """Watches the updater's own aria2 (port 10087) from outside: its status
    of the package download, and how often the updater has polled it (aria2
    logs every RPC call at level info). Set up before the updater starts."""

    def __init__(self, folder):
        self.folder = folder
        self.conf = folder.file("Resources", "plugins1", "binary", "aria2.conf")
        self.log = os.path.join(folder.root, "updater-aria2.log")
        with open(self.conf, "a") as f:
            f.write("log=%s\nlog-level=info\n" % self.log)

    def polls(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read().count("Executing RPC method aria2.tellStatus")
        except FileNotFoundError:
            return 0

    def status(self):
        """aria2's status of the download whose id the updater stored, or None."""
        try:
            gid = self.folder.read("config.dat", mode="rb").split(b"\0", 1)[0].decode()
            with open(self.conf) as f:
                secret = [line.split("=", 1)[1].strip() for line in f
                          if line.startswith("rpc-secret=")][-1]
        except (FileNotFoundError, IndexError):
            return None
        if gid in ("", "error"):
            return None
        body = json.dumps({"jsonrpc": "2.0", "id": "t", "method": "aria2.tellStatus",
                           "params": ["token:" + secret, gid]}).encode()
        request = urllib.request.Request("http://127.0.0.1:10087/jsonrpc", data=body)
        try:
            with urllib.request.urlopen(request, timeout=5) as reply:
                return json.loads(reply.read()).get("result")
        except OSError:
            return None


class HeldBackFileServer:
    """Serves one file on a free port of 127.0.0.1, sending all of it but its
    last `held` bytes until release() is called."""

    def __init__(self, path, held):
        with open(path, "rb") as f:
            data = f.read()
        released = self.released = threading.Event()

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                start = 0
                header = self.headers.get("Range", "")
                if header.startswith("bytes=") and header[6:].split("-")[0].isdigit():
                    start = int(header[6:].split("-")[0])
                self.send_response(206 if start else 200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Accept-Ranges", "bytes")
                self.send_header("Content-Length", str(len(data) - start))
                if start:
                    self.send_header("Content-Range",
                                     "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
                self.end_headers()
                try:
                    cut = max(len(data) - held, start)
                    self.wfile.write(data[start:cut])
                    self.wfile.flush()
                    released.wait(TEST_DEADLINE)
                    self.wfile.write(data[cut:])
                    self.wfile.flush()
                except (BrokenPipeError, ConnectionResetError):
                    self.close_connection = True

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = "http://127.0.0.1:%d" % self.server.server_address[1]

    def release(self):
        self.released.set()

    def stop(self):
        self.released.set()
        self.server.shutdown()
        self.server.server_close()


# -- processes ---------------------------------------------------------------

def processes(name):
    """Pids of the processes whose kernel name is name."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                status = f.read()
        except OSError:
            continue
        comm = status[status.find("(") + 1:status.rfind(")")]
        state = status[status.rfind(")") + 2:][:1]
        if comm == name and state not in "ZX":
            pids.append(int(entry))
    return pids


def aria2_of(folder, engine_folder):
    """Pids of the aria2 processes started from one of the folder's aria2
    folders ("plugins": the client's, "plugins1": the updater's). Other suites
    may run aria2 of their own on the same machine."""
    marker = (folder.file("Resources", engine_folder) + os.sep).encode()
    pids = []
    for pid in processes("aria2c.exe"):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                if marker in f.read():
                    pids.append(pid)
        except OSError:
            pass
    return pids


def updater_aria2(folder):
    return aria2_of(folder, "plugins1")


def end_processes(name):
    for pid in processes(name):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    wait_for(lambda: not processes(name), 10, "the end of " + name)


def start_updater(folder, parameters):
    """ShellExecuteW "open" on the folder's Kelvary.exe with the parameters,
    from a starter whose working folder is the program folder (as the client's)."""
    env = dict(os.environ, VQ_UPDATER_PROGRAM=folder.windows + "\\Kelvary.exe",
               VQ_UPDATER_PARAMETERS=parameters)
    run_tool([STARTER], cwd=folder.path, env=env, check=True)
    wait_for(lambda: processes("Kelvary.exe"), 10, "the updater to start")


def wait_for_updater_end(timeout=90):
    wait_for(lambda: not processes("Kelvary.exe"), timeout, "the updater to end")


# -- windows and input ---------------------------------------------------------

def find_windows(title):
    """The visible windows with exactly this title (xdotool's name search does
    not match Chinese titles, so the names are compared here)."""
    listed = run_tool(["xdotool", "search", "--onlyvisible", "--name", "."],
                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    found = []
    for window in listed.stdout.split():
        name = run_tool(["xdotool", "getwindowname", window], stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL)
        if name.stdout.decode("utf-8", "replace").rstrip("\n") == title:
            found.append(int(window))
    return found


def wait_for_window(title, timeout=30):
    return wait_for(lambda: find_windows(title), timeout, "window " + title)[0]


def geometry(window):
    done = run_tool(["xdotool", "getwindowgeometry", "--shell", str(window)],
                    stdout=subprocess.PIPE, check=True, text=True)
    values = dict(line.split("=", 1) for line in done.stdout.split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def click(window, x, y):
    """A real click (XTest) at a point of the window."""
    left, top, _, _ = geometry(window)
    # Paced as a hand would: the window sees the pointer arrive before the press.
    run_tool(["xdotool", "mousemove", "--sync", str(left + x), str(top + y), "sleep", "0.1",
              "mousedown", "1", "sleep", "0.1", "mouseup", "1"], check=True)


# The confirm button of the confirm box "msgwnd2" (skin msg2.xml, 400 x 210)
# and the only button of the engine's system box (420 x 200).
CONFIRM_BOX = ("msgwnd2", 226, 176)


def answer_box(title, x, y, timeout=30):
    """Waits for a box, clicks the point and waits until the box is gone."""
    box = wait_for_window(title, timeout)
    click(box, x, y)
    wait_for(lambda: box not in find_windows(title), 10, "box %s to close" % title)


def confirm_box(timeout=30):
    answer_box(*CONFIRM_BOX, timeout=timeout)


def capture(window, name, colour="2E86DE", region=None):
    """Saves the window under build/screenshots/updater and returns how many
    of its pixels (or of the region's: x, y, width, height) have the colour."""
    os.makedirs(SCREENSHOTS, exist_ok=True)
    path = os.path.join(SCREENSHOTS, name)
    extra = [str(v) for v in region] if region else []
    done = run_tool([CAPTURE, str(window), path, colour] + extra, stdout=subprocess.PIPE, text=True)
    return int(done.stdout) if done.returncode == 0 else None
