"""Window captures (build/screenshots/<area>/<name>.png) through the one
capture program, x11_capture. What a window shows is judged by its pixels:
a capture also counts the pixels of a colour, or of every other colour."""

import os
import subprocess

from . import paths
from .waits import HANG_GUARD, run_tool, wait_for
from .windows import geometry

CAPTURE_PROGRAM = paths.program("x11_capture")


def capture(window, path, colour=None, region=None, others=False):
    """Saves what the window shows at path. With a colour ("RRGGBB"), returns
    how many of its pixels (or of the region's: x, y, width, height) have it,
    or with others=True how many do not; None when the window could not be
    captured (it went away)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    command = [CAPTURE_PROGRAM, str(window), path]
    if colour:
        command.append(("!" if others else "") + colour)
        command += [str(v) for v in region or ()]
    done = run_tool(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if done.returncode != 0:
        return None
    return int(done.stdout) if colour else 0


def screenshot_path(area, name):
    return os.path.join(paths.SCREENSHOT_DIR, area, name + ".png")


class WindowGone(AssertionError):
    pass


def screenshot(window, area, name, timeout=HANG_GUARD, passing=False):
    """Saves what a window shows as build/screenshots/<area>/<name>.png, once
    two captures in a row agree (the window has finished drawing). A passing
    window (a toast that closes itself) may go first: then the last capture
    stands, or None when there is none."""
    path = screenshot_path(area, name)
    previous = [None]

    def settled():
        if capture(window, path) is None:
            raise WindowGone("window %s could not be captured" % window)
        with open(path, "rb") as picture:
            data = picture.read()
        same = data == previous[0]
        previous[0] = data
        return same

    try:
        wait_for(settled, timeout, "window %s to finish drawing" % window, interval=0.1)
    except WindowGone:
        if not passing:
            raise
        return path if previous[0] is not None else None
    return path


def wait_page_drawn(window, area, name, background, share=0.4, region=None,
                    timeout=HANG_GUARD):
    """Waits until a page shows in the window: its background colour
    ("RRGGBB") covers at least share of the window (or of the region: x, y,
    width, height), as an empty or unloaded view never does. Saves the
    settled window and returns the screenshot's path."""
    path = screenshot_path(area, name)

    def drawn():
        width, height = region[2:] if region else geometry(window)[2:]
        return (capture(window, path, background, region) or 0) >= share * width * height
    wait_for(drawn, timeout, "a page drawn over %s in window %s" % (background, window))
    return screenshot(window, area, name, timeout)
