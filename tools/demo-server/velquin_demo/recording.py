"""Runs the book recorder (tools/book-recorder, built with the project): it
opens a book in the client's browser layer with an empty data folder and
returns once the book's pages are stored there for offline use."""

import os
import signal
import subprocess
import threading

RECORDER_TIMEOUT = 60  # seconds the recorder waits for a book's pages
RECORDER_NAME = "book-recorder"


class RecordingError(RuntimeError):
    pass


def default_recorder():
    """The recorder of the build next to the source tree, or None."""
    here = os.path.dirname(os.path.abspath(__file__))
    built = os.path.join(here, "..", "..", "..", "build", "bin", RECORDER_NAME)
    return os.path.normpath(built) if os.access(built, os.X_OK) else None


class Recorder:
    def __init__(self, program):
        self.program = program
        self._running = set()
        self._lock = threading.Lock()
        self._closed = False

    def identity(self):
        """Changes whenever the recorder is rebuilt, so kept recordings of an
        older build are not served."""
        status = os.stat(self.program)
        return f"{status.st_size}:{status.st_mtime_ns}"

    def record(self, address, folder):
        """Records the page at address into folder, an empty folder."""
        command = [self.program, "--url", address, "--cache-path", folder,
                   "--timeout", str(RECORDER_TIMEOUT)]
        if not os.environ.get("DISPLAY"):
            # GTK needs a display even for a browser that is never shown.
            command = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24"] + command
        environment = dict(os.environ, VELQUIN_HEADLESS="1")
        with self._lock:
            if self._closed:
                raise RecordingError("the server is stopping")
            process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                       start_new_session=True)
            self._running.add(process)
        try:
            output, _ = process.communicate(timeout=RECORDER_TIMEOUT + 30)
        except subprocess.TimeoutExpired:
            _end_group(process)
            output, _ = process.communicate()
        finally:
            with self._lock:
                self._running.discard(process)
        if process.returncode != 0:
            text = output.decode("utf-8", errors="replace").strip()
            raise RecordingError(f"{RECORDER_NAME} failed ({process.returncode}) for "
                                 f"{address}: {text}")

    def close(self):
        """Ends the recordings still running; the server is stopping."""
        with self._lock:
            self._closed = True
            running = list(self._running)
        for process in running:
            _end_group(process)


def _end_group(process):
    # The recorder runs in a session of its own with its browser processes
    # (and Xvfb when the server started one for it).
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
