#!/usr/bin/env python3
"""Writes the small textures of data/ as 8-bit PNG files (RGBA, and RGB for the nebula), with the
Python standard library only.

The output is the same on every run; the files are committed, so the build never runs this script.
To write them again:
    python3 tools/make_textures.py data

Pod pictures are drawn in their own colours (the game draws them at twice their colour, adding onto the
scene, and a pod may fill the view): full colours are kept to a third, so a pod glows without whitening
the view. HUD images are white on transparent, because the HUD tints them with the GL colour; so are the
widget images (the slider's knob and track, the play queue's marks, the menu's panel, the steps of
the level chooser and of the number fields), which the widget style tints with its colours.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 32


def png_bytes(pixels, width, height=None):
    """RGBA or RGB rows (by the length of the first pixel), top row first, as a PNG file."""
    height = height or width
    colour_type = 6 if len(pixels[0][0]) == 4 else 2
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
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


def trefoil(x, y):
    """Three blades around a hub: hit by radiation."""
    r = math.hypot(x, y)
    a = (math.degrees(math.atan2(y, x)) - 90) % 120
    blade = min(band(r - 0.6, 0.3), band(a - 30, 30) if 0 <= a < 60 else 0)
    return max(blade, band(r, 0.15))


def arrow_bolt(x, y):
    """A broken arrow pointing up: off the track."""
    head = 1 - max(0.0, abs(x) - (0.55 - 0.55 * (y - 0.25) / 0.6)) * SIZE / 2 if 0.25 < y < 0.85 else 0
    upper = min(band(x - 0.1, 0.1), band(y - 0.05, 0.2))
    lower = min(band(x + 0.1, 0.1), band(y + 0.5, 0.35))
    step = min(band(y + 0.15, 0.06), band(x, 0.2))
    return max(head, upper, lower, step)


def blob(x, y):
    """A soft round spot."""
    return math.exp(-4 * (x * x + y * y)) * 1.2 - 0.1


def enemy_box(x, y):
    """A square frame with ticks pointing inwards from the middle of each side."""
    inside = 1 if abs(x) < 0.97 and abs(y) < 0.97 else 0
    frame = max(band(abs(x) - 0.9, 0.06), band(abs(y) - 0.9, 0.06)) * inside
    ticks = max(min(band(x, 0.06), band(abs(y) - 0.75, 0.15)), min(band(y, 0.06), band(abs(x) - 0.75, 0.15)))
    return max(frame, ticks)


def portal_box(x, y):
    """A ring of four arcs with gaps on the diagonals."""
    a = math.degrees(math.atan2(y, x)) % 90
    return 0 if 35 < a < 55 else ring(x, y)


def diamond(x, y):
    """A small diamond outline: a waypoint."""
    return band(abs(x) + abs(y) - 0.6, 0.1)


def grid(x, y):
    """Grid lines, four cells a side."""
    i = (x + 1) * SIZE / 2
    j = (1 - y) * SIZE / 2
    return 1 if int(i) % 8 == 0 or int(j) % 8 == 0 else 0


def rounded_rect(px, py, width, height, radius):
    """Coverage of a rectangle with rounded corners at pixel centre (px, py), with a soft pixel edge."""
    dx = max(radius - px, px - (width - radius), 0.0)
    dy = max(radius - py, py - (height - radius), 0.0)
    return max(0.0, min(1.0, radius + 0.5 - math.hypot(dx, dy)))


def grey_picture(width, height, pixel):
    """Grey texels from pixel(px, py) -> (grey 0..1, alpha 0..1) at pixel centres, premultiplied like
    render's, so transparent texels add nothing."""
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            grey, a = pixel(i + 0.5, j + 0.5)
            g = int(round(255 * max(0.0, min(1.0, grey)) * a))
            row.append((g, g, g, int(round(a * 255))))
        rows.append(row)
    return rows


# Widget images are 16 pixels a side: the loader resamples other sizes to powers of two.
WIDGET_SIZE = (16, 16)


def slider_knob(px, py):
    """An upright rounded grip 12 pixels wide, lit from above, with a dark rim and a groove down its
    middle."""
    width, height = WIDGET_SIZE
    x = px - 2
    a = rounded_rect(x, py, 12, height, 3)
    rim = 1 - a * rounded_rect(x - 1, py - 1, 10, height - 2, 2)
    shade = 1.0 - 0.3 * py / height
    groove = 0.45 if abs(px - width / 2) < 1 and 4 < py < height - 4 else 1.0
    return (shade * groove * (1 - 0.5 * rim), a)


def slider_track(px, py):
    """A groove across the middle with rounded ends; drawn as nine pieces it stretches to any width."""
    width, height = WIDGET_SIZE
    groove = rounded_rect(px, py - (height - 6) / 2, width, 6, 3) if abs(py - height / 2) < 3.5 else 0.0
    return (0.55 + 0.45 * (py - (height - 6) / 2) / 6, groove)


def menu_panel(px, py):
    """The menu's panel, drawn as nine pieces: a see-through fill inside a thin opaque rim."""
    width, height = WIDGET_SIZE
    rim = min(px, py, width - px, height - py) < 1
    return (0.8, 1.0) if rim else (0.3, 0.8)


def play_mark(px, py):
    """A triangle pointing right: the play queue's mark of the track playing."""
    x, y = px - 4, abs(py - 8)
    return (1.0, max(0.0, min(1.0, min(x + 0.5, (8 - x) * 0.75 - y + 0.5, 11 - px))))


def delete_mark(px, py):
    """A cross: the play queue's delete button."""
    x, y = px - 8, py - 8
    inside = 1.0 if max(abs(x), abs(y)) < 4.5 else 0.0
    return (1.0, inside * max(0.0, min(1.0, 1.5 - min(abs(x - y), abs(x + y)))))


def minus_mark(px, py):
    """A bar across the middle: the level chooser's step back."""
    x, y = px - 8, py - 8
    return (1.0, max(0.0, min(1.0, 5.5 - abs(x))) * max(0.0, min(1.0, 1.75 - abs(y))))


def plus_mark(px, py):
    """A cross of two bars: the level chooser's step on."""
    return (1.0, max(minus_mark(px, py)[1], minus_mark(py, px)[1]))


def up_mark(px, py):
    """A triangle pointing up: a number field's step up."""
    x, y = abs(px - 8), py - 3
    return (1.0, max(0.0, min(1.0, min(y + 0.5, 10.5 - y, y * 0.6 - x + 0.5))))


def down_mark(px, py):
    """A triangle pointing down: a number field's step down."""
    return up_mark(px, 16 - py)


WIDGET_IMAGES = {
    "slider_knob.png": (slider_knob, WIDGET_SIZE),
    "slider_track.png": (slider_track, WIDGET_SIZE),
    "playlist_play.png": (play_mark, WIDGET_SIZE),
    "playlist_delete.png": (delete_mark, WIDGET_SIZE),
    "menu_panel.png": (menu_panel, WIDGET_SIZE),
    "spin_minus.png": (minus_mark, WIDGET_SIZE),
    "spin_plus.png": (plus_mark, WIDGET_SIZE),
    "spin_up.png": (up_mark, WIDGET_SIZE),
    "spin_down.png": (down_mark, WIDGET_SIZE),
}

WHITE = (255, 255, 255)


def pod(colour):
    return tuple(round(c / 3) for c in colour)


TEXTURES = {
    "fast_bullets_pod.png": (in_ring(chevrons), pod((255, 170, 40))),
    "aimbot_pod.png": (in_ring(crosshair), pod((255, 70, 70))),
    "fuel_pod.png": (in_ring(drop), pod((80, 255, 120))),
    "question_mark_pod.png": (in_ring(question_mark), pod((200, 200, 255))),
    "fast_bullets_icon.png": (chevrons, WHITE),
    "aimbot_icon.png": (crosshair, WHITE),
    "fuel_icon.png": (drop, WHITE),
    "neutral_hud_box.png": (box_corners, WHITE),
    "enemy_hud_box.png": (enemy_box, WHITE),
    "portal_hud_box.png": (portal_box, WHITE),
    "rad_icon.png": (trefoil, WHITE),
    "bolt_arrow.png": (arrow_bolt, WHITE),
    "bullet_impact_blob.png": (blob, WHITE),
    "waypoint.png": (diamond, WHITE),
    "grid_texture.png": (grid, WHITE),
}

NEBULA = "nebulabrot_composite_final_8.png"
NEBULA_SIZE = (128, 64)


def nebula():
    """A longitude-latitude map of faint coloured clouds, opaque RGB: sums of waves that wrap around in
    longitude, shaped into wisps, with a few stars from a fixed linear congruential sequence."""
    width, height = NEBULA_SIZE
    rows = []
    for j in range(height):
        lat = (0.5 - (j + 0.5) / height) * math.pi
        row = []
        for i in range(width):
            lon = (i + 0.5) / width * 2 * math.pi
            cloud = (math.sin(2 * lon + 3 * math.sin(lat)) + 0.6 * math.sin(5 * lon - 4 * lat + 1.3)
                     + 0.3 * math.sin(11 * lon + 7 * lat)) * math.cos(lat) ** 0.5
            wisp = max(0.0, cloud) ** 2 / 3.6
            tint = 0.5 + 0.5 * math.sin(3 * lon + 2 * lat)
            row.append((int(255 * min(1.0, wisp * (0.6 + 0.4 * tint))), int(255 * min(1.0, wisp * 0.45)),
                        int(255 * min(1.0, wisp * (1.0 - 0.5 * tint) + 0.04))))
        rows.append(row)
    state = 2718
    for _ in range(60):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        i, j = state % width, (state >> 12) % height
        rows[j][i] = (255, 255, 240)
    return rows


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "data"
    for name, (coverage, colour) in sorted(TEXTURES.items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png_bytes(render(coverage, colour), SIZE))
    for name, (pixel, (width, height)) in sorted(WIDGET_IMAGES.items()):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png_bytes(grey_picture(width, height, pixel), width, height))
    with open(os.path.join(folder, NEBULA), "wb") as out:
        out.write(png_bytes(nebula(), *NEBULA_SIZE))


if __name__ == "__main__":
    main()
