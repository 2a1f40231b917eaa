#!/usr/bin/env python3
"""Draws the chevrons the style sheet puts on drop-downs and spin boxes (PNG, 1x and 2x).

Run from this folder: python3 make-arrows.py. The outputs are committed."""
import math
import struct
import zlib

COLOURS = {"": (0x47, 0x55, 0x69), "-disabled": (0xCB, 0xD5, 0xE1)}  # slate text, slate track
EDGE = 12  # logical pixels


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def chevron(scale, up):
    size = EDGE * scale
    pts = [(2.5, 4.5), (6.0, 8.0), (9.5, 4.5)]
    if up:
        pts = [(x, EDGE - y) for x, y in pts]
    pts = [(x * scale, y * scale) for x, y in pts]
    half = 0.9 * scale
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            covered = 0
            for sy in range(4):
                for sx in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    d = min(segment_distance(px, py, *pts[0], *pts[1]), segment_distance(px, py, *pts[1], *pts[2]))
                    covered += d <= half
            row.append(covered * 255 // 16)
        rows.append(row)
    return size, rows


def png(path, size, alpha, rgb):
    raw = b"".join(b"\0" + bytes(c for a in row for c in (*rgb, a)) for row in alpha)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


for name, up in (("down", False), ("up", True)):
    for suffix, rgb in COLOURS.items():
        for scale, tag in ((1, ""), (2, "@2x")):
            size, alpha = chevron(scale, up)
            png(f"arrows/chevron-{name}{suffix}{tag}.png", size, alpha, rgb)
