#!/usr/bin/env python3
"""Shares of lit, saturated and changing pixels in screenshots (8-bit PNG), Python standard library only.

  frame_shares.py [--min-lit P] [--max-saturated P] [--min-varied P] [--min-changed P] FILE...

Prints one line per picture: the share of lit pixels (luminance at least 24 of 255), of saturated pixels
(luminance at least 250, a white-out), of varied pixels (luminance more than 6 away from the picture's
most common one: noise stays within that) and, from the second picture on, of pixels whose luminance
changed by more than 6 since the picture before. Luminance weighs red, green and blue 0.299, 0.587 and
0.114. The options fail the run (status 1) on a picture darker, whiter, flatter or more still than the
percentage given: a dark arena, a white-out, one flat colour, a frozen picture. Status 2 when a file cannot
be read.
"""
import sys

from e2e_check import read_png

LIT = 24
SATURATED = 250
NOISE = 6

# Luminance in thousandths of a level, by channel byte.
WEIGHTS = [[w * v for v in range(256)] for w in (299, 587, 114)]


def luminance(path):
    """The luminance (0 to 255) of every pixel of the picture, row after row, as bytes."""
    width, height, bpp, rows = read_png(path)
    red, green, blue = WEIGHTS
    out = bytearray()
    for row in rows:
        out += bytes((red[r] + green[g] + blue[b]) // 1000
                     for r, g, b in zip(row[0::bpp], row[1::bpp], row[2::bpp]))
    return width, height, out


def fail(text, status=1):
    print("frame_shares: " + text)
    sys.exit(status)


def share(count, total):
    return 100.0 * count / total


def main(args):
    limits = {"--min-lit": None, "--max-saturated": None, "--min-varied": None, "--min-changed": None}
    while args and args[0] in limits:
        if len(args) < 2:
            fail(__doc__.strip(), 2)
        limits[args[0]] = float(args[1])
        args = args[2:]
    if not args:
        fail(__doc__.strip(), 2)
    lit_table = bytes(1 if v >= LIT else 0 for v in range(256))
    saturated_table = bytes(1 if v >= SATURATED else 0 for v in range(256))
    problems, before = [], None
    for path in args:
        width, height, luma = luminance(path)
        total = width * height
        lit = share(sum(luma.translate(lit_table)), total)
        saturated = share(sum(luma.translate(saturated_table)), total)
        counts = [luma.count(v) for v in range(256)]
        common = counts.index(max(counts))
        varied = share(total - sum(counts[max(0, common - NOISE):common + NOISE + 1]), total)
        line = "%s: %dx%d, lit %.1f %%, saturated %.1f %%, varied %.1f %%" % (path, width, height, lit, saturated,
                                                                             varied)
        if limits["--min-lit"] is not None and lit < limits["--min-lit"]:
            problems.append("%s: dark arena, %.1f %% lit, below %g %%" % (path, lit, limits["--min-lit"]))
        if limits["--max-saturated"] is not None and saturated > limits["--max-saturated"]:
            problems.append("%s: white-out, %.1f %% saturated, above %g %%" %
                            (path, saturated, limits["--max-saturated"]))
        if limits["--min-varied"] is not None and varied < limits["--min-varied"]:
            problems.append("%s: flat picture, %.1f %% varied, below %g %%" % (path, varied, limits["--min-varied"]))
        if before is not None:
            if len(before) != len(luma):
                fail("%s differs in size from the picture before" % path, 2)
            changed = share(sum(1 for a, b in zip(before, luma) if abs(a - b) > NOISE), total)
            line += ", changed %.1f %%" % changed
            if limits["--min-changed"] is not None and changed < limits["--min-changed"]:
                problems.append("%s: frozen picture, %.1f %% changed, below %g %%" %
                                (path, changed, limits["--min-changed"]))
        print(line)
        before = luma
    if problems:
        fail("; ".join(problems))


if __name__ == "__main__":
    main(sys.argv[1:])
