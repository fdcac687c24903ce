"""The updater's end-to-end harness over tests/support/velquin_e2e: program
folders with a stand-in client, the updater started as the client starts
it, its windows and boxes answered with real clicks, and its progress bar
judged by its pixels.

The tests run under Xvfb inside network, process and mount namespaces of
their own (tests/support/isolated.sh, as ctest registers them)."""

import hashlib
import http.server
import json
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from velquin_e2e import (aria2, capture as captures, paths, program_folder, run_janitor,  # noqa: E402
                         servers, skins)
from velquin_e2e.forwarding_proxy import ForwardingProxy  # noqa: E402,F401
from velquin_e2e.listeners import ANOTHER_USER, RecordingListener  # noqa: E402,F401
from velquin_e2e.servers import BASE_URL as DEMO_BASE, HTTP_PORT as DEMO_PORT, FileServer  # noqa: E402,F401,E501
from velquin_e2e.waits import HANG_GUARD, run_tool, wait_for  # noqa: E402,F401
from velquin_e2e.windows import (DisplayTestCase, click, find_windows, geometry,  # noqa: E402,F401
                                 visible_titles, wait_window)

SCREENSHOTS = os.path.join(paths.SCREENSHOT_DIR, "updater")
STARTER = paths.program("updater_starter")

# Every temporary folder of the run lies below this one; whatever runs from
# there is ended with the run, even when ctest kills it on a time-out.
RUN_FOLDER = run_janitor.start("vq-updater-run-")

# Stands in for the client: records each start (its working folder), then
# runs until it is ended, as the real client does.
STAND_IN_CLIENT = """#!/bin/sh
pwd >> "$(dirname "$0")/client-starts.log"
while :; do sleep 0.2; done
"""

windows_path = program_folder.windows_path


class ProgramFolder(program_folder.ProgramFolder):
    """A copy of build/dist under a folder name of the test's choice, with the
    stand-in client and the installed 1.0.0 client's version.txt."""

    def __init__(self, name, real_client=False):
        super().__init__(name, prefix="vq-updater-")
        if not real_client:
            client = self.file("Velquin.exe")
            if os.path.exists(client):
                os.remove(client)
            with open(client, "w") as f:
                f.write(STAND_IN_CLIENT)
            os.chmod(client, 0o755)
        self.write("version.txt", "Velquin 1.0.0\n")

    def client_starts(self):
        try:
            return self.read("client-starts.log").splitlines()
        except FileNotFoundError:
            return []

    def start_client(self):
        return subprocess.Popen([self.file("Velquin.exe")], cwd=self.path)

    def archives(self):
        folder = self.file("KJ_DowndLoads")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


class DemoServer(servers.DemoServer):
    """The demo server offering the client version offer."""

    def __init__(self, offer="1.0.1", data=None):
        super().__init__("--quiet", "--offer-client", offer, *(["--data", data] if data else []))

    def offer_for(self, version):
        """The update server's reply to the client's query, parsed."""
        return json.loads(self.post(
            "/prepare/tarskmanager!getClientUpdate.action?clientVer=" + version))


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


def ClientAria2(folder):
    """The client's own aria2 as its engine starts it from the program folder."""
    return aria2.Aria2(folder, aria2.CLIENT)


def updater_aria2(folder):
    """Pids of the updater's aria2 (started from Resources/plugins1)."""
    return aria2.processes_of(folder, aria2.UPDATER)


def start_updater(folder, parameters, env=None):
    """ShellExecuteW "open" on the folder's Kelvary.exe with the parameters,
    from a starter whose working folder is the program folder (as the
    client's), in the environment with env's variables added."""
    env = dict(os.environ, **(env or {}), VQ_UPDATER_PROGRAM=folder.windows + "\\Kelvary.exe",
               VQ_UPDATER_PARAMETERS=parameters)
    run_tool([STARTER], cwd=folder.path, env=env, check=True)
    wait_for(lambda: folder.processes("Kelvary.exe"), what="the updater to start")


def wait_for_updater_end(folder, timeout=HANG_GUARD):
    wait_for(lambda: not folder.processes("Kelvary.exe"), timeout, "the updater to end")


def wait_for_window(title, timeout=HANG_GUARD):
    return wait_window(title, timeout)


# The confirm box "msgwnd2" (skin msg2.xml) and its confirm button.
CONFIRM_BOX = ("msgwnd2",) + skins.centre("msg2.xml", "confirm_btn")
# The update window (skin download.xml): its progress bar and close button.
PROGRESS_BAR = skins.rectangle("download.xml", "progress")
CLOSE_BUTTON = skins.centre("download.xml", "closebtn")


def answer_box(title, x, y, timeout=HANG_GUARD):
    """Waits for a box, clicks the point and waits until the box is gone."""
    box = wait_window(title, timeout)
    click(box, x, y)
    wait_for(lambda: box not in find_windows(title), what="box %s to close" % title)


def confirm_box(timeout=HANG_GUARD):
    answer_box(*CONFIRM_BOX, timeout=timeout)


def capture(window, name, colour="2E86DE", region=None):
    """Saves the window under build/screenshots/updater and returns how many
    of its pixels (or of the region's: x, y, width, height) have the colour."""
    return captures.capture(window, os.path.join(SCREENSHOTS, name), colour, region)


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
        except FileNotFoundError:
            return None
        if gid in ("", "error"):
            return None
        try:
            return aria2.call(self.folder, "aria2.tellStatus", gid, engine=aria2.UPDATER,
                              timeout=HANG_GUARD)
        except (OSError, KeyError):  # no answer yet, or no secret in aria2.conf yet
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
                    released.wait(HANG_GUARD)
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
