"""Where the checkout and the build lie. ctest sets VELQUIN_SOURCE_DIR and
VELQUIN_BUILD_DIR; run by hand from the checkout, build/ is assumed."""

import os

SOURCE_DIR = os.environ.get(
    "VELQUIN_SOURCE_DIR",
    os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..")))
BUILD_DIR = os.environ.get("VELQUIN_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
DIST_DIR = os.path.join(BUILD_DIR, "dist")
SCREENSHOT_DIR = os.path.join(BUILD_DIR, "screenshots")
DEMO_SERVER = os.path.join(SOURCE_DIR, "tools", "demo-server", "server.py")
FILE_SERVER = os.path.join(SOURCE_DIR, "tests", "support", "file_server.py")
RECORDING_LISTENER = os.path.join(SOURCE_DIR, "tests", "support", "recording_listener.py")


def program(name):
    """A helper program the build puts into build/bin."""
    return os.path.join(BUILD_DIR, "bin", name)
