"""Where the installed skins put their controls, as the window framework lays
them out (the skin_layout program), so that a test clicks what the skin
names instead of numbers copied from it."""

import functools
import os
import subprocess
import xml.etree.ElementTree as ElementTree

from . import paths
from .waits import run_tool

SKIN_FOLDER = os.path.join(paths.DIST_DIR, "Resources", "skins")
# Skin elements whose "name" is not a control's.
NOT_CONTROLS = ("Font", "Default")


@functools.lru_cache(maxsize=None)
def rectangles(skin):
    """{control name: (left, top, right, bottom)} in window coordinates for
    every named control of the skin file."""
    tree = ElementTree.parse(os.path.join(SKIN_FOLDER, skin))
    names = sorted({node.get("name") for node in tree.iter()
                    if node.get("name") and node.tag not in NOT_CONTROLS})
    done = run_tool([paths.program("skin_layout"), SKIN_FOLDER, skin, *names],
                    stdout=subprocess.PIPE, text=True, check=True)
    found = {}
    for line in done.stdout.splitlines():
        name, *edges = line.split()
        found[name] = tuple(int(v) for v in edges)
    return found


def rectangle(skin, name):
    return rectangles(skin)[name]


def centre(skin, name):
    """The control's centre in window coordinates."""
    left, top, right, bottom = rectangle(skin, name)
    return (left + right) // 2, (top + bottom) // 2


def layout(skin, *names):
    """{name: centre} for the named controls of the skin."""
    return {name: centre(skin, name) for name in names}


def attribute(skin, name, key):
    """An attribute of the skin's control named name, as written."""
    tree = ElementTree.parse(os.path.join(SKIN_FOLDER, skin))
    for node in tree.iter():
        if node.get("name") == name and node.tag not in NOT_CONTROLS:
            return node.get(key)
    raise KeyError("%s has no control %s" % (skin, name))


def colour(skin, name, key="bkcolor"):
    """A colour attribute ("#AARRGGBB") of the control as "RRGGBB", the form
    captures count."""
    return attribute(skin, name, key)[-6:].upper()
