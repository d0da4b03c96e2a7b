#!/usr/bin/env python3
"""Draws the eight 16 x 16 pictures of the test program's image list as PNG files: four flags
(pictures 1 to 4, the row pictures of the four sample countries) and four numbered discs
(pictures 5 to 8, the population column). Run by hand when a picture changes; the PNGs are
committed beside the form file. Usage: make_icons.py [output folder] (default harness/pictures)."""
import os
import struct
import sys
import zlib

W = H = 16
CLEAR = (0, 0, 0, 0)


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in pixels[y * W:(y + 1) * W] for c in px)
                   for y in range(H))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def flag(colour_at):
    """A flag on rows 3..12 with a one-pixel dark frame; colour_at(x, y) gives the inside."""
    p = [CLEAR] * (W * H)
    for y in range(3, 13):
        for x in range(0, 16):
            edge = x in (0, 15) or y in (3, 12)
            p[y * W + x] = (60, 60, 60, 255) if edge else colour_at(x, y)
    return p


RED = (214, 40, 40, 255)
WHITE = (255, 255, 255, 255)
BLACK = (20, 20, 20, 255)
GOLD = (255, 204, 0, 255)
BLUE = (0, 70, 170, 255)


def canada(x, y):
    if x < 5 or x > 10:
        return RED
    # A small red leaf in the white middle band.
    if (y in (6, 7, 8) and 6 <= x <= 9) or (y == 5 and x in (7, 8)) or (y == 9 and x in (7, 8)):
        return RED
    return WHITE


def germany(x, y):
    return BLACK if y < 6 else (RED if y < 9 else GOLD)


def france(x, y):
    return BLUE if x < 6 else (WHITE if x < 11 else RED)


def japan(x, y):
    dx, dy = x - 7.5, y - 7.5
    return RED if dx * dx + dy * dy <= 6.5 else WHITE


# 3 x 5 digits, one string of three characters a row.
DIGITS = {
    "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"],
}


def disc(colour, digit):
    p = [CLEAR] * (W * H)
    for y in range(H):
        for x in range(W):
            dx, dy = x - 7.5, y - 7.5
            d = dx * dx + dy * dy
            if d <= 56:
                p[y * W + x] = colour
            elif d <= 64:
                p[y * W + x] = (40, 40, 40, 255)
    # The digit, doubled to 6 x 10 pixels, in white in the middle.
    for gy, row in enumerate(DIGITS[digit]):
        for gx, c in enumerate(row):
            if c == "#":
                for yy in range(2):
                    for xx in range(2):
                        p[(3 + gy * 2 + yy) * W + (5 + gx * 2 + xx)] = WHITE
    return p


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join("harness", "pictures")
    os.makedirs(out, exist_ok=True)
    pictures = [flag(canada), flag(germany), flag(france), flag(japan),
                disc((30, 120, 200, 255), "5"), disc((40, 160, 70, 255), "6"),
                disc((220, 120, 20, 255), "7"), disc((150, 60, 170, 255), "8")]
    for n, pixels in enumerate(pictures, start=1):
        png(os.path.join(out, f"{n}.png"), pixels)


main()
