#!/usr/bin/env python3
"""Checks for the end-to-end run (tools/e2e.sh) on the files the game wrote, Python standard library only.

  e2e_check.py picture FILE               the PNG is a picture, not one flat colour
  e2e_check.py brighter FILE X1 Y1 X2 Y2  the widget at (X1, Y1) is lit brighter than the one at (X2, Y2)
  e2e_check.py flight FILE                the replay file holds steps that turned and thrust the craft
  e2e_check.py slider FILE KEY LOW HIGH   the settings file holds KEY (sections joined by "/") about three
                                          quarters of the way from LOW to HIGH

Prints what it found; exits 1 when the check fails, 2 when the file cannot be read.
"""
import struct
import sys
import zlib


def fail(text, status=1):
    print("e2e_check: " + text)
    sys.exit(status)


def read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        fail("cannot read %s: %s" % (path, e), 2)


def read_png(path, last_row=None):
    """Width, height and the rows up to last_row (all by default) of an 8-bit RGB or RGBA picture, with its
    bytes per pixel (3 or 4)."""
    data = read_file(path)
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG file" % path, 2)
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body[:13])
        elif kind == b"IDAT":
            idat.append(body)
    if not header:
        fail("%s has no header" % path, 2)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        fail("%s: only 8-bit RGB or RGBA without interlacing is read here" % path, 2)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    # Bytewise sums of whole rows at once, no carry crossing a byte: most rows use the "up" filter.
    low7 = int.from_bytes(b"\x7f" * stride, "big")
    high1 = int.from_bytes(b"\x80" * stride, "big")
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height if last_row is None else min(height, last_row + 1)):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            x, y = int.from_bytes(line, "big"), int.from_bytes(prev, "big")
            line = bytearray((((x & low7) + (y & low7)) ^ ((x ^ y) & high1)).to_bytes(stride, "big"))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + (left + prev[i]) // 2) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def picture(path):
    width, height, bpp, rows = read_png(path)
    colours = set()
    for y in range(0, height, 8):
        row = rows[y]
        for x in range(0, width, 8):
            colours.add(bytes(row[x * bpp:x * bpp + 3]))
    print("%s: %dx%d, %d colours in a grid of samples" % (path, width, height, len(colours)))
    if len(colours) < 16:
        fail("%s is nearly one flat colour" % path)


def mean_brightness(rows, bpp, x, y):
    """Mean of the colour bytes over the 21 x 9 pixels centred on a widget's middle, text included."""
    total = count = 0
    for row in rows[y - 4:y + 5]:
        for px in range(x - 10, x + 11):
            total += sum(row[px * bpp:px * bpp + 3])
            count += 3
    return total / count


def brighter(path, x1, y1, x2, y2):
    _, _, bpp, rows = read_png(path, max(y1, y2) + 4)
    lit, unlit = mean_brightness(rows, bpp, x1, y1), mean_brightness(rows, bpp, x2, y2)
    print("%s: %.1f at (%d, %d), %.1f at (%d, %d)" % (path, lit, x1, y1, unlit, x2, y2))
    if not lit > unlit * 1.2:
        fail("(%d, %d) is not lit brighter than (%d, %d)" % (x1, y1, x2, y2))


def flight(path):
    # The replay: "Velt", version; per step a flag byte (bit 0: 16-byte settings record, bit 1: 12-byte
    # flight-input record after the frame), then the 48-byte frame record whose bytes 24 to 39 are yaw,
    # pitch, roll and throttle as little-endian floats.
    data = read_file(path)
    if data[:4] != b"Velt":
        fail("%s is not a replay file" % path, 2)
    pos, steps, turning, thrusting = 8, 0, 0, 0
    while pos < len(data):
        flag = data[pos]
        pos += 1 + (16 if flag & 1 else 0)
        if pos + 48 > len(data):
            break
        yaw, _, _, throttle = struct.unpack("<4f", data[pos + 24:pos + 40])
        pos += 48 + (12 if flag & 2 else 0)
        steps += 1
        turning += yaw != 0
        thrusting += throttle > 0
    print("%s: %d steps, %d turning, %d with thrust" % (path, steps, turning, thrusting))
    if not turning or not thrusting:
        fail("the craft neither turned nor thrust in %s" % path)


def saved_setting(path, key):
    """The text of a value in a settings file as the program saves it: a line a value or a section."""
    sections, wanted = [], key.split("/")
    for line in read_file(path).decode("utf-8", "replace").splitlines():
        line = line.strip()
        if line.endswith("{"):
            sections.append(line[:-1])
        elif line == "}":
            sections = sections[:-1]
        elif "=" in line and sections + [line.split("=", 1)[0]] == wanted:
            return line.split("=", 1)[1].rstrip(";")
    fail("%s holds no %s" % (path, key))


def slider(path, key, low, high):
    value = float(saved_setting(path, key))
    along = (value - low) / (high - low)
    print("%s: %s=%g, %.2f of the way from %g to %g" % (path, key, value, along, low, high))
    if not 0.65 <= along <= 0.85:
        fail("%s is not about three quarters up its range" % key)


def main(args):
    if len(args) == 2 and args[0] == "picture":
        picture(args[1])
    elif len(args) == 6 and args[0] == "brighter":
        brighter(args[1], *(int(a) for a in args[2:]))
    elif len(args) == 2 and args[0] == "flight":
        flight(args[1])
    elif len(args) == 5 and args[0] == "slider":
        slider(args[1], args[2], float(args[3]), float(args[4]))
    else:
        fail(__doc__.strip(), 2)


if __name__ == "__main__":
    main(sys.argv[1:])
