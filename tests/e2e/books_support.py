"""What the book tests read and reach besides the window: the download list
file (read, and written as an earlier run left it), aria2's view of a
download, the grid's positions on screen and packages made on the spot."""

import os
import shutil
import struct
import subprocess

from e2e_support import aria2, skins

ITEM_STATES = {0: "NotDownloaded", 1: "Downloading", 2: "Paused", 3: "Downloaded",
               4: "Unpacked", 5: "Opened"}
RECORD_SIZE, STATE_SIZE, SLOT_SIZE = 1568, 524, 1562


def _wide(data, offset):
    text = data[offset:offset + 520].decode("utf-16-le")
    return text.split("\0", 1)[0]


def _narrow(data, offset, size=260):
    return data[offset:offset + size].split(b"\0", 1)[0].decode("latin-1")


def read_download_list(program_folder):
    """The list file as {item: {...record, "state": name}} and the slots, or
    None when there is none."""
    path = os.path.join(program_folder, "Resources", "Config", "config.dat")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    (count,) = struct.unpack_from("<I", data, 0)
    items = {}
    for i in range(count):
        base = 4 + i * RECORD_SIZE
        total, progress = struct.unpack_from("<if", data, base + 1300)
        items[_wide(data, base)] = {"gid": _narrow(data, base + 520), "path": _narrow(data, base + 780),
                                    "status": _narrow(data, base + 1040), "totalLength": total,
                                    "progress": progress, "url": _narrow(data, base + 1308)}
    states_at = 4 + count * RECORD_SIZE
    (states,) = struct.unpack_from("<I", data, states_at)
    for i in range(states):
        base = states_at + 4 + i * STATE_SIZE
        items.setdefault(_wide(data, base), {})["state"] = ITEM_STATES.get(
            struct.unpack_from("<i", data, base + 520)[0])
    slots_at = states_at + 4 + states * STATE_SIZE
    slots = []
    for k in range(12):
        base = slots_at + k * SLOT_SIZE
        slots.append({"version": _wide(data, base), "name": _wide(data, base + 520),
                      "path": _wide(data, base + 1040), "updateAvailable": data[base + 1560] == 1})
    return {"items": items, "slots": slots}


def aria2_call(folder, method, *params):
    """One JSON-RPC call to the client's aria2 (port and secret from its folder)."""
    return aria2.call(folder, method, *params)


# The main window's grid of four columns as the skin lays it out: the first
# cover's corner, the steps to the next column and row, and positions inside
# an item: the cover's centre (where the waiting mark shows too) and the
# download button where the client places it, idle and busy.
_FIRST, _RIGHT, _BELOW = (skins.rectangle("mainui_by.xml", "book%d" % k) for k in (1, 2, 5))
GRID_LEFT, GRID_TOP = _FIRST[:2]
ITEM_STEP_X, ITEM_STEP_Y = _RIGHT[0] - _FIRST[0], _BELOW[1] - _FIRST[1]
_COVER = ((_FIRST[2] - _FIRST[0]) // 2, (_FIRST[3] - _FIRST[1]) // 2)
ITEM_POINTS = {"book": _COVER, "waiting": _COVER, "download_idle": (217, 154),
               "download_busy": (177, 154), "progress": (10, 124)}


# How an item's clickable controls look once drawn: a colour that fills a
# good part of a region around the point where they are clicked (x, y,
# width, height from that point), and how many pixels of it at least. The
# waiting mark blinks; its phase with the white arrow is the one looked for.
CONTROL_LOOKS = {"book": ("BF4945", (-20, -20, 40, 40), 100),
                 "download_idle": ("2E86DE", (-20, -8, 40, 16), 200),
                 "download_busy": ("F39C12", (-20, -8, 40, 16), 200),
                 "waiting": ("FFFFFF", (-24, -24, 48, 48), 100)}


# The progress bar from its left end (ITEM_POINTS), and its fill colour.
PROGRESS_SIZE, PROGRESS_FILL = (230, 6), "FFC233"


def grid_point(window_origin, k, control):
    """Screen point of an item's control (k = 1 ... 12)."""
    col, row = (k - 1) % 4, (k - 1) // 4
    dx, dy = ITEM_POINTS[control]
    return (window_origin[0] + GRID_LEFT + col * ITEM_STEP_X + dx,
            window_origin[1] + GRID_TOP + row * ITEM_STEP_Y + dy)


def _wide_field(text, units=260):
    data = text.encode("utf-16-le")[:(units - 1) * 2]
    return data + b"\0" * (units * 2 - len(data))


def _narrow_field(text, size=260):
    data = text.encode("utf-8")[:size - 1]
    return data + b"\0" * (size - len(data))


def write_download_list(program_folder, items):
    """A list file as the client saves it: items maps k (1 ... 12) to
    {"state": name, "path": ..., "gid": ...}; the other items are
    NotDownloaded and every slot is empty."""
    names = sorted((f"download{k}" for k in range(1, 13)), key=lambda name: name.encode("utf-16-le"))
    codes = {name: code for code, name in ITEM_STATES.items()}
    records, states = [], []
    for name in names:
        item = items.get(int(name[8:]), {})
        records.append(_wide_field(name) + _narrow_field(item.get("gid", "error")) +
                       _narrow_field(item.get("path", "")) + _narrow_field(item.get("status", "")) +
                       struct.pack("<if", 0, 1.0 if item else 0.0) + _narrow_field(item.get("url", "")))
        states.append(_wide_field(name) + struct.pack("<i", codes[item.get("state", "NotDownloaded")]))
    slot = _wide_field("-1") + _wide_field("") + _wide_field("") + b"\0\0"
    path = os.path.join(program_folder, "Resources", "Config", "config.dat")
    with open(path, "wb") as f:
        f.write(struct.pack("<I", 12) + b"".join(records) + struct.pack("<I", 12) + b"".join(states) +
                slot * 12)


def make_package(archive, folders, files_per_folder, last_file_mb=0):
    """A 7z package of many small files (folders x files_per_folder), which
    takes the client seconds to unpack, and last a file of last_file_mb
    MiB of zeros at its top ("last.bin"), which it writes at the very end;
    returns the number of files."""
    source = archive + ".files"
    for d in range(folders):
        os.makedirs(os.path.join(source, f"d{d}"))
        for f in range(files_per_folder):
            with open(os.path.join(source, f"d{d}", f"page{f}.html"), "w") as page:
                page.write(f"<p>page {d}-{f}</p>\n" * 4)
    pack = ["7z", "a", "-t7z", "-bd", "-y", os.path.abspath(archive)]
    subprocess.run(pack + ["."], cwd=source, check=True, stdout=subprocess.DEVNULL)
    files = folders * files_per_folder
    if last_file_mb:
        # Added on its own, it comes after everything else in the package.
        shutil.rmtree(source)
        os.makedirs(source)
        with open(os.path.join(source, "last.bin"), "wb") as last:
            last.truncate(last_file_mb << 20)
        subprocess.run(pack + ["last.bin"], cwd=source, check=True, stdout=subprocess.DEVNULL)
        files += 1
    shutil.rmtree(source)
    return files


def mount_small_file_system(test, folder, megabytes):
    """Mounts a tmpfs of this size at folder (made here), unmounted when the
    test ends; skips the test where none can be mounted."""
    os.makedirs(folder)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={megabytes}m", "tmpfs", folder],
                             capture_output=True)
    if mounted.returncode != 0:
        test.skipTest("no tmpfs can be mounted here")
    test.addCleanup(subprocess.run, ["umount", "-l", folder])
    return folder


def package_files(archive):
    """The paths of the files in a 7z package, "/" between folders."""
    listing = subprocess.run(["7z", "l", "-slt", "-ba", archive], check=True, capture_output=True,
                             text=True).stdout
    files = []
    for entry in listing.split("\n\n"):
        fields = dict(line.split(" = ", 1) for line in entry.splitlines() if " = " in line)
        if "Path" in fields and not fields.get("Attributes", "").startswith("D"):
            files.append(fields["Path"])
    return sorted(files)


def files_below(folder):
    """The paths of the files below folder, relative to it, "/" between folders."""
    return sorted(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/")
                  for root, _, files in os.walk(folder) for name in files)


def count_files(folder):
    """Files below folder (none when it does not exist)."""
    return sum(len(files) for _, _, files in os.walk(folder))


def unpack_temporaries(folder, deep=True):
    """What an unpack writes before a file is whole: ".un7z-<pid>-<n>" (in
    folder only, or below it)."""
    if not deep:
        names = os.listdir(folder) if os.path.isdir(folder) else []
        return [os.path.join(folder, name) for name in names if name.startswith(".un7z-")]
    return [os.path.join(root, name) for root, _, files in os.walk(folder) for name in files
            if name.startswith(".un7z-")]
