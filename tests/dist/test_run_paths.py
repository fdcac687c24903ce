"""The program folder works wherever it is copied and never loads a library
from the folder it was built in: every ELF file of it names its library
folders relative to its own place ($ORIGIN) only."""

import os
import struct
import unittest

PT_LOAD, PT_DYNAMIC = 1, 2
DT_NULL, DT_STRTAB, DT_RPATH, DT_RUNPATH = 0, 5, 15, 29


def is_elf(path):
    with open(path, "rb") as file:
        return file.read(4) == b"\x7fELF"


def search_paths(path):
    """The DT_RPATH and DT_RUNPATH texts of a 64-bit little-endian ELF file,
    read through its program headers (what the loader reads)."""
    with open(path, "rb") as file:
        data = file.read()
    if data[4] != 2 or data[5] != 1:
        raise ValueError("%s is not a 64-bit little-endian ELF file" % path)
    phoff, = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    loads, dynamic = [], None
    for index in range(phnum):
        p_type, _, p_offset, p_vaddr, _, p_filesz, _, _ = struct.unpack_from(
            "<IIQQQQQQ", data, phoff + index * phentsize)
        if p_type == PT_LOAD:
            loads.append((p_vaddr, p_offset, p_filesz))
        elif p_type == PT_DYNAMIC:
            dynamic = (p_offset, p_filesz)
    if dynamic is None:
        return []
    entries = []
    for offset in range(dynamic[0], dynamic[0] + dynamic[1], 16):
        tag, value = struct.unpack_from("<qQ", data, offset)
        if tag == DT_NULL:
            break
        entries.append((tag, value))
    strtab = next(value for tag, value in entries if tag == DT_STRTAB)
    base = next(offset + strtab - vaddr for vaddr, offset, size in loads
                if vaddr <= strtab < vaddr + size)
    texts = []
    for tag, value in entries:
        if tag in (DT_RPATH, DT_RUNPATH):
            start = base + value
            texts.append(data[start:data.index(b"\0", start)].decode())
    return texts


def relative_to_origin(entry):
    for origin in ("$ORIGIN", "${ORIGIN}"):
        if entry == origin or entry.startswith(origin + "/"):
            return True
    return False


class RunPathTest(unittest.TestCase):
    maxDiff = None

    def test_every_elf_file_of_the_program_folder_searches_beside_itself_only(self):
        dist = os.environ["VELQUIN_DIST_DIR"]
        files = []
        for root, _, names in os.walk(dist):
            for name in names:
                path = os.path.join(root, name)
                # aria2c.exe links to the system's aria2c, which is not ours.
                if not os.path.islink(path) and is_elf(path):
                    files.append(os.path.relpath(path, dist))
        for shipped in ("Velquin.exe", "Kelvary.exe", "libvelquin_cef_webkit.so"):
            self.assertIn(shipped, files)
        found = {}
        for name in sorted(files):
            for text in search_paths(os.path.join(dist, name)):
                bad = [entry for entry in text.split(":") if not relative_to_origin(entry)]
                if bad:
                    found[name] = bad
        self.assertEqual(found, {})


if __name__ == "__main__":
    unittest.main()
