"""Leaves nothing of a test run behind, even when the run is killed.

ctest ends only the test's own process on a time-out; what it started
(servers, aria2, the program under test and what that started in turn)
would live on and hold ports, windows and files that later tests need.
start() gives the run a folder of its own, makes it the default folder for
temporary files (so program folders, server work folders and the commands
naming them all lie below it) and starts a watcher in a session of its own.
The watcher waits until the run's process has ended, however it ended, then
ends every process that runs from, works in or names the folder, and
removes the folder.

    python3 run_janitor.py FOLDER   (the watcher; reads its standard input
                                     until the run's end closes it)
"""

import os
import shutil
import signal
import sys
import tempfile
import time


def processes_using(folder):
    """Pids of the processes (but this one) whose program, working folder or
    command line lies in or names the folder."""
    marker = os.path.join(folder, "")
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        base = "/proc/" + entry
        try:
            places = []
            for link in ("exe", "cwd"):
                try:
                    places.append(os.readlink(base + "/" + link) + os.sep)
                except OSError:
                    pass
            with open(base + "/cmdline", "rb") as f:
                command = f.read()
        except OSError:
            continue
        if any(place.startswith(marker) for place in places) or marker.encode() in command:
            found.append(int(entry))
    return found


def end_processes_using(folder, timeout=10):
    """Kills them, again while new ones appear (a dying parent may have
    started one); true once none is left."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        left = processes_using(folder)
        if not left:
            return True
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.05)
    return False


def start(prefix):
    """The run's folder; the watcher cleans it up once this process ends."""
    folder = tempfile.mkdtemp(prefix=prefix)
    tempfile.tempdir = folder
    # The watcher reads the pipe whose write end only this process holds (it
    # is not inherited), so the pipe closes when this process ends. It runs in
    # a session of its own, so a kill of the test's process group spares it,
    # and holds no output pipe open, so ctest does not wait for it.
    read_end, write_end = os.pipe()
    os.posix_spawn(sys.executable, [sys.executable, os.path.abspath(__file__), folder],
                   os.environ, setsid=True,
                   file_actions=[(os.POSIX_SPAWN_DUP2, read_end, 0),
                                 (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                 (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    os.close(read_end)
    start.write_ends.append(write_end)
    return folder


start.write_ends = []


def watch(folder):
    sys.stdin.buffer.read()  # returns once the run's process has ended
    end_processes_using(folder)
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    watch(sys.argv[1])
