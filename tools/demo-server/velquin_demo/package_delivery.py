"""How book packages reach the client: at a limited rate, so that a
download's progress, pause and resume can be watched, and, on request, damaged
or holding entries that point outside the book's folder, so that the client's
handling of a bad package can be shown."""

import os
import random
import shutil
import subprocess
import tempfile
import threading
import time

# Faults of the package file (and a package made large: "large"), and faults
# of its address: the address answers
# 404 ("missing") or an HTML page ("html"), the server names no package for
# the book ("unnamed"), or it names the package under a file name that climbs
# out of the download folder where "\" separates folders ("backslash").
FILE_FAULTS = ("corrupt", "escape", "links", "large")
FAULTS = FILE_FAULTS + ("missing", "html", "unnamed", "backslash")
ESCAPING_ENTRY = "../escaped.html"
CLIMBING_PREFIX = "..\\..\\"


class PackageDelivery:
    def __init__(self, bytes_per_second):
        self.bytes_per_second = bytes_per_second  # 0: no limit
        self._faults = {}
        self._lock = threading.Lock()

    def set_rate(self, bytes_per_second):
        self.bytes_per_second = max(0, bytes_per_second)

    def set_fault(self, book_name, fault):
        """fault: one of FAULTS, or None for the real package again."""
        if fault is not None and fault not in FAULTS:
            raise ValueError("unknown package fault " + fault)
        with self._lock:
            if fault is None:
                self._faults.pop(book_name, None)
            else:
                self._faults[book_name] = fault

    def fault(self, book_name):
        with self._lock:
            return self._faults.get(book_name)

    def archive(self, book_name, real_archive):
        """The file to send for the book: its real package or a faulty copy."""
        with self._lock:
            fault = self._faults.get(book_name)
            if fault not in FILE_FAULTS:
                return real_archive
            faulty = real_archive[:-3] + "." + fault + ".7z"
            if not os.path.exists(faulty):
                FILE_FAULT_MAKERS[fault](real_archive, faulty)
            return faulty

    def chunk_size(self):
        """About twenty writes a second, so that progress moves smoothly."""
        rate = self.bytes_per_second
        return min(16384, max(1, rate // 20)) if rate else 65536

    def pace(self, started, sent):
        """Sleeps until sending `sent` bytes since `started` keeps to the rate."""
        if self.bytes_per_second:
            delay = started + sent / self.bytes_per_second - time.monotonic()
            if delay > 0:
                time.sleep(delay)


def corrupt_copy(archive, target):
    """The package with its packed data overwritten: it opens, but its files
    do not decode."""
    with open(archive, "rb") as f:
        data = bytearray(f.read())
    start = 32  # the packed streams follow the 32-byte signature header
    for i in range(start, min(len(data), start + max(64, (len(data) - start) // 2))):
        data[i] ^= 0x5A
    with open(target, "wb") as f:
        f.write(data)


def escaping_copy(archive, target):
    """The package plus an entry named "../escaped.html"."""
    shutil.copyfile(archive, target + ".partial")
    folder = os.path.dirname(os.path.abspath(target))
    entry = os.path.join(folder, "escaped.html")
    with open(entry, "w", encoding="utf-8") as f:
        f.write("<html>written outside the book's folder</html>\n")
    for command in (["7z", "a", "-t7z", "-bd", "-y", target + ".partial", "escaped.html"],
                    ["7z", "rn", "-bd", "-y", target + ".partial", "escaped.html", ESCAPING_ENTRY]):
        subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL, check=True)
    os.remove(entry)
    os.replace(target + ".partial", target)


def linking_copy(archive, target):
    """A package of links that each stay inside the book's folder and
    together lead four folders up (a/up -> .., a/up2 -> up/.., ...), then a
    file whose data was damaged in transit."""
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "a"))
        for link, link_target in (("up", ".."), ("up2", "up/.."), ("up3", "up2/.."),
                                  ("up4", "up3/..")):
            os.symlink(link_target, os.path.join(folder, "a", link))
        with open(os.path.join(folder, "z.bin"), "wb") as f:
            f.write(random.Random(7).randbytes(1 << 20))
        subprocess.run(["7z", "a", "-t7z", "-bd", "-y", "-snl", "-mx0", target + ".partial",
                        "a", "z.bin"], cwd=folder, stdout=subprocess.DEVNULL, check=True)
    with open(target + ".partial", "r+b") as f:
        f.seek(os.path.getsize(target + ".partial") // 2)
        f.write(bytes(64 * [0x5A]))
    os.replace(target + ".partial", target)


def large_copy(archive, target):
    """The package plus 8 MiB of incompressible data ("large.bin"): aria2
    reports a download's progress piece by piece, so only a package of
    several pieces shows its progress moving."""
    shutil.copyfile(archive, target + ".partial")
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "large.bin"), "wb") as f:
            f.write(random.Random(8).randbytes(8 << 20))
        subprocess.run(["7z", "a", "-t7z", "-bd", "-y", "-mx0", os.path.abspath(target + ".partial"),
                        "large.bin"], cwd=folder, stdout=subprocess.DEVNULL, check=True)
    os.replace(target + ".partial", target)


FILE_FAULT_MAKERS = {"corrupt": corrupt_copy, "escape": escaping_copy, "links": linking_copy,
                     "large": large_copy}
