"""Waiting for events. A deadline only guards against a hang: it is minutes
long, never a claim about how fast something happens, and no test sleeps a
fixed time to let something happen."""

import subprocess
import time

# The default deadline of a wait.
HANG_GUARD = 180


def wait_for(condition, timeout=HANG_GUARD, what="condition", interval=0.05):
    """Polls condition until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def run_tool(command, timeout=HANG_GUARD, **options):
    """subprocess.run, bounded in time: a helper program that hangs fails the
    test instead of holding it."""
    try:
        return subprocess.run(command, timeout=timeout, **options)
    except subprocess.TimeoutExpired:
        raise AssertionError("%s did not finish in time" % " ".join(map(str, command)))
