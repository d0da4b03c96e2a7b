#!/usr/bin/env python3
"""Draws the small pictures the project ships (order arrows, the control's face, the harness's
icons) as PNG files. Run by hand when a picture changes; the PNGs are committed."""
import struct, sys, zlib, os

def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in pixels[y*w:(y+1)*w] for c in px) for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)

def canvas(w, h):
    return [(0, 0, 0, 0)] * (w * h)

def arrow(up):
    w = h = 16
    p = canvas(w, h)
    col = (64, 64, 64, 255)
    for row in range(6):
        y = (5 + row) if up else (10 - row)
        for x in range(8 - row - 1, 8 + row + 1):
            p[y * w + x] = col
    return p

def face():
    w = h = 32
    p = canvas(w, h)
    for y in range(h):
        for x in range(w):
            edge = x in (0, w - 1) or y in (0, h - 1)
            p[y * w + x] = (40, 60, 120, 255) if edge else (235, 240, 250, 255)
    for i, y in enumerate((7, 13, 19, 25)):
        for x in range(5, 27):
            p[y * w + x] = (40, 60, 120, 255) if i == 0 else (90, 110, 160, 255)
            p[(y + 1) * w + x] = p[y * w + x]
    return p

out = sys.argv[1] if len(sys.argv) > 1 else "controls/resources"
os.makedirs(out, exist_ok=True)
png(os.path.join(out, "ask.png"), 16, 16, arrow(True))
png(os.path.join(out, "desk.png"), 16, 16, arrow(False))
png(os.path.join(out, "face.png"), 32, 32, face())
