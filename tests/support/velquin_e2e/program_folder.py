"""A copy of the assembled program folder (build/dist) in a temporary folder,
under a name of the test's choice (the name may pick the client's edition)."""

import os
import shutil
import tempfile

from . import paths, processes
from .run_janitor import end_processes_using

# clientVer.dat: path[255], version[20], size[20], updates[20], UTF-16.
VERSION_RECORD_FIELDS = (255, 20, 20, 20)


def windows_path(posix):
    """The path as the programs see it (drive Z: is the root)."""
    return "Z:" + posix.replace("/", "\\")


def version_record_bytes(path="", version="", size="", updates=""):
    fields = []
    for text, units in zip((path, version, size, updates), VERSION_RECORD_FIELDS):
        data = text.encode("utf-16-le")[:(units - 1) * 2]
        fields.append(data + b"\0" * (units * 2 - len(data)))
    return b"".join(fields)


class ProgramFolder:
    def __init__(self, name, parent_name=None, prefix="velquin-e2e-"):
        self.root = tempfile.mkdtemp(prefix=prefix)
        base = os.path.join(self.root, parent_name) if parent_name else self.root
        os.makedirs(base, exist_ok=True)
        self.path = os.path.join(base, name)
        shutil.copytree(paths.DIST_DIR, self.path, symlinks=True)

    @property
    def windows(self):
        return windows_path(self.path)

    def file(self, *parts):
        return os.path.join(self.path, *parts)

    def exists(self, *parts):
        return os.path.exists(self.file(*parts))

    def read(self, *parts, mode="r"):
        with open(self.file(*parts), mode) as f:
            return f.read()

    def write(self, name, text):
        with open(self.file(name), "w") as f:
            f.write(text)

    def write_client_version(self, version):
        with open(self.file("clientVer.dat"), "wb") as out:
            out.write(version_record_bytes(version=version))

    def version_record(self):
        """clientVer.dat as (path, version, size, updates), or None."""
        try:
            data = self.read("clientVer.dat", mode="rb")
        except FileNotFoundError:
            return None
        assert len(data) == 2 * sum(VERSION_RECORD_FIELDS), len(data)
        fields, offset = [], 0
        for units in VERSION_RECORD_FIELDS:
            fields.append(data[offset:offset + units * 2].decode("utf-16-le").split("\0", 1)[0])
            offset += units * 2
        return tuple(fields)

    def processes(self, name):
        """Pids of this folder's processes of that name (Velquin.exe,
        Kelvary.exe, aria2c.exe, ...)."""
        return processes.processes(name, self.root)

    def end_processes(self, name):
        processes.end_processes(name, self.root)

    def stacks(self, name):
        return processes.stacks(name, self.root)

    def remove(self):
        # What runs from the folder ends with it: a client ended by force leaves
        # its aria2 behind, which would answer the next test's engine on the
        # same port, and an updater left waiting on a box would cover the next
        # test's windows.
        if not end_processes_using(self.root):
            raise AssertionError("processes of the program folder did not end")
        shutil.rmtree(self.root, ignore_errors=True)
