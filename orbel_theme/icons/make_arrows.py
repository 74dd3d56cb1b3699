#!/usr/bin/python3
"""Draws the drop-down arrow of the themes' combo boxes: arrow_down.png and arrow_down@2x.png.

Mid grey, so one image serves the light and the dark themes. Standard library only.
"""
import struct
import zlib

GREY = (0x80, 0x80, 0x80)


def triangle_coverage(x, y, w, h, samples=8):
    # Downward triangle filling the w x h box; coverage by supersampling.
    inside = 0
    for sy in range(samples):
        for sx in range(samples):
            px = x + (sx + 0.5) / samples
            py = y + (sy + 0.5) / samples
            half = (w / 2) * (1 - py / h)
            if abs(px - w / 2) <= half:
                inside += 1
    return inside / (samples * samples)


def png(width, height):
    rows = b""
    for y in range(height):
        row = b"\x00"
        for x in range(width):
            alpha = round(255 * triangle_coverage(x, y, width, height))
            row += bytes(GREY) + bytes([alpha])
        rows += row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    with open("arrow_down.png", "wb") as f:
        f.write(png(10, 6))
    with open("arrow_down@2x.png", "wb") as f:
        f.write(png(20, 12))
