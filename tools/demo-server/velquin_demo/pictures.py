"""School pictures, drawn at start so that no binary files are kept."""

import struct
import zlib


def _chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def school_picture(top, bottom, width=120, height=80):
    """A PNG with a vertical gradient from colour top to colour bottom and a
    light band in the middle, enough to tell two schools apart."""
    rows = bytearray()
    for y in range(height):
        t = y / max(height - 1, 1)
        colour = bytes(round(a + (b - a) * t) for a, b in zip(top, bottom))
        band = height // 3 <= y < 2 * height // 3
        rows.append(0)  # no filter
        for x in range(width):
            if band and width // 4 <= x < 3 * width // 4:
                rows += b"\xf0\xf0\xf0"
            else:
                rows += colour
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + _chunk(b"IEND", b""))


def parse_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))
