#!/usr/bin/env python3
"""Draws the example's background: a bright summer sky over a pale beach, the
hardest ground for white or light text (written without libraries: zlib and
struct make the PNG)."""
import struct
import zlib
from pathlib import Path

W, H = 640, 360


def pixel(x, y):
    if y < 230:  # sky: white near the horizon, pale blue above, a low sun
        t = y / 230
        r, g, b = 190 + 60 * t, 225 + 28 * t, 255
        d = ((x - 470) ** 2 + (y - 150) ** 2) ** 0.5
        if d < 60:
            k = 1 - d / 60
            r, g, b = r + (255 - r) * k, g + (250 - g) * k, b + (200 - b) * k
    else:  # sand, light and warm
        t = (y - 230) / 130
        r, g, b = 250 - 10 * t, 235 - 20 * t, 190 - 30 * t
    return bytes((int(r), int(g), int(b)))


def png(path):
    rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(W)) for y in range(H))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                           chunk(b"IEND", b""))


if __name__ == "__main__":
    png(Path(__file__).resolve().parent.parent / "images" / "bright.png")
