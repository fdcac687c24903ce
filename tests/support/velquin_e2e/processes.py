"""The processes a test started, found by name and by the program folder they
run from, so that a check never sees nor ends another run's programs."""

import os
import signal
import subprocess

from .run_janitor import processes_using
from .waits import wait_for


def _name_and_state(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            status = f.read()
    except OSError:
        return None, None
    return status[status.find("(") + 1:status.rfind(")")], status[status.rfind(")") + 2:][:1]


def processes(name, folder):
    """Pids of the live processes whose kernel name is name and whose
    program, working folder or command line lies in folder."""
    found = []
    for pid in processes_using(folder):
        comm, state = _name_and_state(pid)
        if comm == name and state not in "ZX":
            found.append(pid)
    return found


def end_processes(name, folder, timeout=60):
    """Ends the folder's processes of that name and waits until they are gone."""
    for pid in processes(name, folder):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    wait_for(lambda: not processes(name, folder), timeout, "the end of " + name)


def stacks(name, folder):
    """Every thread's stack of the folder's processes of that name, as gdb
    reads them, for the report of a wait that a process never ended."""
    reports = []
    for pid in processes(name, folder):
        try:
            done = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                                  capture_output=True, text=True, timeout=120)
            reports.append("%s %d:\n%s" % (name, pid, done.stdout))
        except (OSError, subprocess.TimeoutExpired) as error:
            reports.append("%s %d: no stacks (%s)" % (name, pid, error))
    return "\n".join(reports) or "no %s runs" % name
