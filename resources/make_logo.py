#!/usr/bin/env python3
"""Draws logo.png: "AMBER KIOSK" as a dot-matrix sign, 1280 x 200 RGBA.

Uses only the Python standard library, so the artwork can be redrawn anywhere:
    python3 resources/make_logo.py resources/logo.png
"""

import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 1280, 200
PITCH = 16  # distance between dot centres
RADIUS = 6.4  # radius of a lit dot
GHOST_RADIUS = 4.0  # radius of an unlit dot
LIT = (0xF2, 0x9A, 0x2E)  # amber
GHOST = (0xF2, 0x9A, 0x2E, 0x30)

GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def dot_grid(text):
    """Columns of the sign: one list of 7 booleans per dot column, two blank columns between letters."""
    columns = []
    for index, letter in enumerate(text):
        if index > 0:
            columns += [[False] * 7] * 2
        rows = GLYPHS[letter]
        for c in range(5):
            columns.append([rows[r][c] == "#" for r in range(7)])
    return columns


def render(text):
    columns = dot_grid(text)
    left = (WIDTH - (len(columns) - 1) * PITCH) / 2.0
    top = (HEIGHT - 6 * PITCH) / 2.0
    pixels = bytearray(WIDTH * HEIGHT * 4)

    for c, column in enumerate(columns):
        for r, lit in enumerate(column):
            cx, cy = left + c * PITCH, top + r * PITCH
            radius = RADIUS if lit else GHOST_RADIUS
            colour = LIT + (0xFF,) if lit else GHOST
            for y in range(int(cy - radius - 1), int(cy + radius + 2)):
                for x in range(int(cx - radius - 1), int(cx + radius + 2)):
                    if not (0 <= x < WIDTH and 0 <= y < HEIGHT):
                        continue
                    # Coverage of the pixel centre, one pixel of soft edge.
                    distance = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                    coverage = max(0.0, min(1.0, radius - distance + 0.5))
                    if coverage <= 0.0:
                        continue
                    offset = (y * WIDTH + x) * 4
                    alpha = int(round(colour[3] * coverage))
                    if alpha > pixels[offset + 3]:
                        pixels[offset : offset + 4] = bytes(colour[:3] + (alpha,))
    return pixels


def write_png(path, pixels):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    stride = WIDTH * 4
    raw = b"".join(b"\x00" + bytes(pixels[y * stride : (y + 1) * stride]) for y in range(HEIGHT))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    write_png(sys.argv[1] if len(sys.argv) > 1 else "logo.png", render("AMBER KIOSK"))
