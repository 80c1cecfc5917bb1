#!/usr/bin/env python3
"""Draws the four album marks "alb_mark1.png" ... "alb_mark4.png" of the program folder.

The photo list and the photo detail screen overlay them at 16 x 16 on a thumbnail: 1 to be
submitted, 2 required items missing, 3 has reference drawings, 4 placed in the album. Each is a
coloured rounded square with a white rim and a white letter, on a transparent ground.

Run it from anywhere; it writes into data/program beside this folder. Only the standard library
is used, so the pictures can be made again on any machine.
"""
import os
import struct
import zlib

SIZE = 16

# (colour, letter rows): 7 x 9 letters, '#' drawn.
MARKS = [
    ((0, 120, 215), ["######.",
                     "##...##",
                     "##...##",
                     "##...##",
                     "##...##",
                     "##...##",
                     "##...##",
                     "##...##",
                     "######."]),
    ((220, 40, 40), ["..##...",
                     "..##...",
                     "..##...",
                     "..##...",
                     "..##...",
                     "..##...",
                     ".......",
                     "..##...",
                     "..##..."]),
    ((0, 150, 70), ["######.",
                    "##...##",
                    "##...##",
                    "##...##",
                    "######.",
                    "##.##..",
                    "##..##.",
                    "##...##",
                    "##...##"]),
    ((230, 140, 0), ["..###..",
                     ".##.##.",
                     "##...##",
                     "##...##",
                     "##...##",
                     "#######",
                     "##...##",
                     "##...##",
                     "##...##"]),
]


def inside_rounded(x, y, left, top, right, bottom, radius):
    """True when pixel (x, y) lies in the rounded rectangle [left, right] x [top, bottom]."""
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + 0.5


def draw(colour, letter):
    white = (255, 255, 255, 255)
    fill = colour + (255,)
    pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if inside_rounded(x, y, 1, 1, 14, 14, 3):
                pixels[y][x] = fill if inside_rounded(x, y, 2, 2, 13, 13, 2) else white
    top = (SIZE - len(letter)) // 2
    left = (SIZE - len(letter[0])) // 2 + 1
    for dy, row in enumerate(letter):
        for dx, c in enumerate(row):
            if c == '#':
                pixels[top + dy][left + dx] = white
    return pixels


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "program")
    for k, (colour, letter) in enumerate(MARKS, start=1):
        with open(os.path.join(out, "alb_mark%d.png" % k), "wb") as f:
            f.write(png(draw(colour, letter)))


if __name__ == "__main__":
    main()
