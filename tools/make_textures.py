#!/usr/bin/env python3
"""Writes the small textures of data/ as 8-bit RGBA PNG files, with the Python standard library only.

The output is the same on every run; the files are committed, so the build never runs this script.
To write them again:
    python3 tools/make_textures.py data

Pod pictures are drawn in their own colours (the game draws them untinted). HUD images are white on
transparent, because the HUD tints them with the GL colour.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 32


def png_bytes(pixels, size):
    """RGBA rows, top row first, as a PNG file."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def render(coverage, colour):
    """A picture whose alpha is coverage(x, y) (x, y in -1..1, y up), in one colour. The colour is
    scaled by the coverage too, so transparent texels add nothing also under additive blending."""
    rows = []
    for j in range(SIZE):
        row = []
        for i in range(SIZE):
            x = (i + 0.5) / SIZE * 2 - 1
            y = 1 - (j + 0.5) / SIZE * 2
            a = max(0.0, min(1.0, coverage(x, y)))
            row.append(tuple(int(round(c * a)) for c in colour) + (int(round(a * 255)),))
        rows.append(row)
    return rows


def band(d, half_width):
    """1 inside a band of the given half width around d = 0, with a soft pixel edge."""
    return 1 - (abs(d) - half_width) * SIZE / 2


def ring(x, y, radius=0.85, half_width=0.07):
    return band(math.hypot(x, y) - radius, half_width)


def chevrons(x, y):
    """Two arrow heads pointing right: fast bullets."""
    best = 0.0
    for shift in (-0.15, 0.3):
        d = abs(y) + x - shift
        best = max(best, min(band(d - 0.15, 0.08), band(x - shift - 0.05, 0.3)))
    return best


def crosshair(x, y):
    """A ring with four ticks: aim assistance."""
    r = math.hypot(x, y)
    ticks = max(min(band(x, 0.05), band(abs(y) - 0.4, 0.18)), min(band(y, 0.05), band(abs(x) - 0.4, 0.18)))
    return max(band(r - 0.35, 0.06), ticks, band(r, 0.07))


def drop(x, y):
    """A drop: fuel."""
    body = band(math.hypot(x, y + 0.2) - 0.25, 0.25)
    tip = 1 - max(0.0, abs(x) - (0.5 - 0.5 * (y + 0.2) / 0.75)) * SIZE / 2 if -0.2 < y < 0.55 else 0
    return max(body, tip)


def question_mark(x, y):
    """A question mark."""
    arc = 0.0
    a = math.atan2(y - 0.25, x)
    if a > -math.pi / 2 or a < -math.pi + 0.3:
        arc = band(math.hypot(x, y - 0.25) - 0.28, 0.08)
    stem = min(band(x, 0.08), band(y + 0.12, 0.13))
    dot = band(math.hypot(x, y + 0.5) - 0.0, 0.1)
    return max(arc, stem, dot)


def in_ring(shape):
    return lambda x, y: max(ring(x, y), shape(x * 1.3, y * 1.3))


def box_corners(x, y):
    """The four corners of a square frame."""
    edge = max(band(abs(x) - 0.9, 0.06), 0) if abs(y) > 0.5 else 0
    edge2 = max(band(abs(y) - 0.9, 0.06), 0) if abs(x) > 0.5 else 0
    inside = 1 if abs(x) < 0.97 and abs(y) < 0.97 else 0
    return max(edge, edge2) * inside


WHITE = (255, 255, 255)
TEXTURES = {
    "fast_bullets_pod.png": (in_ring(chevrons), (255, 170, 40)),
    "aimbot_pod.png": (in_ring(crosshair), (255, 70, 70)),
    "fuel_pod.png": (in_ring(drop), (80, 255, 120)),
    "question_mark_pod.png": (in_ring(question_mark), (200, 200, 255)),
    "fast_bullets_icon.png": (chevrons, WHITE),
    "aimbot_icon.png": (crosshair, WHITE),
    "fuel_icon.png": (drop, WHITE),
    "neutral_hud_box.png": (box_corners, WHITE),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "data"
    for name, (coverage, colour) in sorted(TEXTURES.items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png_bytes(render(coverage, colour), SIZE))


if __name__ == "__main__":
    main()
