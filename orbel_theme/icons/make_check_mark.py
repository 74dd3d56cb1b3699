#!/usr/bin/python3
"""Draws the tick of the dark theme's ticked check boxes: check_mark.png and check_mark@2x.png.

Near-black, for the coral box it sits in. Standard library only.
"""
import math
import struct
import zlib

INK = (0x1A, 0x0B, 0x09)
# The tick as two strokes, in fractions of the image's side.
POINTS = ((0.14, 0.52), (0.40, 0.76), (0.86, 0.26))
STROKE = 0.15


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def coverage(x, y, size, samples=8):
    inside = 0
    for sy in range(samples):
        for sx in range(samples):
            px = (x + (sx + 0.5) / samples) / size
            py = (y + (sy + 0.5) / samples) / size
            near = min(distance_to_segment(px, py, *POINTS[i], *POINTS[i + 1]) for i in range(len(POINTS) - 1))
            if near <= STROKE / 2:
                inside += 1
    return inside / (samples * samples)


def png(size):
    rows = b""
    for y in range(size):
        row = b"\x00"
        for x in range(size):
            row += bytes(INK) + bytes([round(255 * coverage(x, y, size))])
        rows += row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    with open("check_mark.png", "wb") as f:
        f.write(png(12))
    with open("check_mark@2x.png", "wb") as f:
        f.write(png(24))
