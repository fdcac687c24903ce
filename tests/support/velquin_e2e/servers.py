"""Our own servers on 127.0.0.1: the demo courseware server and the file
server for test packages. Each runs as a child process that says on its
standard output when it is ready, and ends with the test."""

import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.request

from . import paths
from .waits import HANG_GUARD, wait_for

HTTP_PORT = 18080
PUSH_PORT = 8888
BASE_URL = "http://127.0.0.1:%d" % HTTP_PORT


def _raise_priority():
    """Runs the server ahead of ordinary work where that is allowed (root, as
    in the sandbox): the client gives its network probe one second and its
    server calls two, and a real server, on a machine of its own, answers in
    that time however busy the teacher's computer is."""
    try:
        os.nice(-10)
    except OSError:
        pass


def serve_promptly(server):
    """serve_forever of an http.server on this thread, ahead of ordinary work
    as _raise_priority says (on Linux a thread's priority is its own, and the
    threads it starts for requests take it over)."""
    _raise_priority()
    server.serve_forever()


class Server:
    """A server process of ours. Its output lines are read on a thread of
    their own, so that waiting for one is bounded; its error output (the
    request log) is kept in a file."""

    def __init__(self, command, cwd=None, prompt=False):
        self.log_file = tempfile.TemporaryFile()
        self.process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.log_file, text=True,
                                        preexec_fn=_raise_priority if prompt else None)
        self.lines = queue.Queue()
        threading.Thread(target=self._read_lines, daemon=True).start()

    def _read_lines(self):
        with self.process.stdout:
            for line in self.process.stdout:
                self.lines.put(line)
        self.lines.put("")

    def read_line(self, timeout=HANG_GUARD):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("the server did not answer in time")
        if not line:
            self.process.wait()
            raise AssertionError("the server ended: %s" % self.log())
        return line.strip()

    def log(self, start=0):
        """What the server has written to its error output so far, from byte
        start on (a log_size taken earlier)."""
        self.log_file.seek(start)
        return self.log_file.read().decode(errors="replace")

    def log_size(self):
        """The bytes of the log so far."""
        return self.log_file.seek(0, os.SEEK_END)

    def wait_log(self, text, timeout=HANG_GUARD, after=0):
        """Waits until text appears in the log (from offset after on);
        returns the log's length past it."""
        def seen():
            log = self.log()
            found = log.find(text, after)
            return found + len(text) if found >= 0 else None
        return wait_for(seen, timeout, "%r in the server's log" % text)

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdin.close()
        self.process = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class DemoServer(Server):
    """The demo courseware server, console on stdin; ready once it says so.
    It takes its default ports (the client's and the updater's build
    settings), or with free_ports the ones the system picks, which the
    server's own tests use: http_port, push_port and base say which."""

    def __init__(self, *extra_args, work=None, free_ports=False):
        self.work = None
        if work is None:
            self.work = work = tempfile.mkdtemp(prefix="velquin-demo-")
        ports = ["--http-port", "0", "--push-port", "0"] if free_ports else []
        super().__init__([sys.executable, paths.DEMO_SERVER, "--work", work, *ports, *extra_args],
                         prompt=True)
        said = {"http-port": HTTP_PORT, "push-port": PUSH_PORT}
        try:
            # Before "ready" the server says only its ports, one "<name> <port>" a line.
            for words in iter(lambda: self.read_line().split(), ["ready"]):
                said[words[0]] = int(words[1])
        except AssertionError:
            self.stop()
            raise
        self.http_port, self.push_port = said["http-port"], said["push-port"]
        self.base = "http://127.0.0.1:%d" % self.http_port

    def console(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def admin(self, path, method="POST", timeout=HANG_GUARD):
        body = b"" if method == "POST" else None
        request = urllib.request.Request(self.base + path, method=method, data=body)
        with urllib.request.urlopen(request, timeout=timeout) as reply:
            return reply.read().decode()

    def post(self, path):
        return self.admin(path)

    def stop(self):
        super().stop()
        if self.work:
            shutil.rmtree(self.work, ignore_errors=True)
            self.work = None


class FileServer(Server):
    """Serves a folder on a free port; rate in bytes per second (0: full speed)."""

    def __init__(self, root, rate=0):
        super().__init__([sys.executable, paths.FILE_SERVER, "--root", root, "--rate", str(rate)])
        self.base = "http://127.0.0.1:%s" % self.read_line()
