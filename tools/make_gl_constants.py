#!/usr/bin/env python3
"""Writes scripting/gl/glconstants.cpp, the constant list of the gl script table, from Debian's OpenGL
headers (Mesa's GL/gl.h and GL/glext.h, package mesa-common-dev).

The list: GL_VERSION_1_1, then the constants of gl.h's OpenGL 1.1 block in header order, then the
tokens of EXT_vertex_array, EXT_bgra, EXT_paletted_texture, WIN_phong_shading and WIN_specular_fog as
glext.h declares them (with the names of the three EXT extensions), and last the attribute mask
bits. Each name loses its GL_ prefix.

Mesa's header groups its constants by topic, where the classic 1.1 header that scripts were written
against opens with the accumulation operations and has the primitive modes before the boolean values;
the reverse lookups of the table depend on that, so those two groups move. GL_ALL_ATTRIB_BITS takes
its 1.1 value (the twenty server attribute bits), not Mesa's all-ones.

The script checks the list's length and its landmark rows, and fails when the headers disagree. To
run it again:
    python3 tools/make_gl_constants.py [/usr/include/GL] > scripting/gl/glconstants.cpp
"""

import os
import re
import sys

EXPECTED_COUNT = 575
ACCUM_OPS = ["ACCUM", "LOAD", "RETURN", "MULT", "ADD"]
EXTENSIONS = [
    ("EXT_vertex_array", True),
    ("EXT_bgra", True),
    ("EXT_paletted_texture", True),
    ("WIN_phong_shading", False),
    ("WIN_specular_fog", False),
]
ALL_ATTRIB_BITS_1_1 = 0x000FFFFF
# Not in the classic header: Mesa's own alias of CLIENT_ALL_ATTRIB_BITS, and the index-texture query
# that glext.h files under EXT_paletted_texture.
LEFT_OUT = {"ALL_CLIENT_ATTRIB_BITS", "TEXTURE_INDEX_SIZE_EXT"}
DEFINE = re.compile(r"#define\s+GL_(\w+)\s+(0x[0-9A-Fa-f]+|\d+)\s*$")
GROUP = re.compile(r"/\*\s*(.*?)\s*\*/$")


def gl_1_1(path):
    """(group, name, value) of GL_VERSION_1_1 and the 1.1 constant block, in header order."""
    rows = []
    group = None  # the comment line that heads each group of constants
    in_block = False
    for line in open(path, encoding="latin-1"):
        line = line.rstrip("\n")
        m = DEFINE.match(line)
        if m and m.group(1) == "VERSION_1_1":
            rows.append(("version", "VERSION_1_1", int(m.group(2), 0)))
            continue
        if line.strip() == "* Constants":
            in_block = True
            continue
        if in_block and line.strip() == "* Miscellaneous":
            break
        g = GROUP.match(line.strip())
        if in_block and g:
            group = g.group(1)
        if in_block and m and m.group(1) not in LEFT_OUT:
            rows.append((group, m.group(1), int(m.group(2), 0)))
    return rows


def extension(path, name, with_name):
    """(name, value) of the tokens of one extension block of glext.h."""
    rows = []
    inside = False
    for line in open(path, encoding="latin-1"):
        line = line.strip()
        if line == "#ifndef GL_" + name:
            inside = True
            continue
        if inside and line.startswith("#endif"):
            return rows
        m = DEFINE.match(line) if inside else None
        if m and (m.group(1) != name or with_name) and m.group(1) not in LEFT_OUT:
            rows.append((m.group(1), int(m.group(2), 0)))
    sys.exit("no block for GL_%s in %s" % (name, path))


def build(folder):
    core = gl_1_1(os.path.join(folder, "gl.h"))
    if not core or core[0][1] != "VERSION_1_1":
        sys.exit("GL_VERSION_1_1 not found before the constants of gl.h")
    attrib = [(n, v) for g, n, v in core
              if g == "glPush/PopAttrib bits" or g == "OpenGL 1.1" and re.search(r"_BITS?$", n)]
    attrib = [(n, ALL_ATTRIB_BITS_1_1 if n == "ALL_ATTRIB_BITS" else v) for n, v in attrib]
    attrib_names = {n for n, _ in attrib}
    by_name = {n: v for _, n, v in core}
    booleans = [(n, v) for g, n, v in core if g == "Boolean values"]
    rest = []
    for g, n, v in core[1:]:
        if n in attrib_names or n in ACCUM_OPS or g == "Boolean values":
            continue
        rest.append((n, v))
        if g == "Primitives" and n == "POLYGON":
            rest.extend(booleans)
    rows = [("VERSION_1_1", core[0][2])] + [(n, by_name[n]) for n in ACCUM_OPS] + rest
    for name, with_name in EXTENSIONS:
        rows += extension(os.path.join(folder, "glext.h"), name, with_name)
    return rows + attrib


def check(rows):
    def value(name):
        found = [v for n, v in rows if n == name]
        if len(found) != 1:
            sys.exit("%s appears %d times" % (name, len(found)))
        return found[0]

    failures = []
    if len(rows) != EXPECTED_COUNT:
        failures.append("%d constants, expected %d" % (len(rows), EXPECTED_COUNT))
    if rows[0] != ("VERSION_1_1", 1):
        failures.append("first row is %s" % (rows[0],))
    if rows[1:6] != [(n, 256 + i) for i, n in enumerate(ACCUM_OPS)]:
        failures.append("rows 2 to 6 are %s" % (rows[1:6],))
    first_zero = next(n for n, v in rows[1:] if v == 0)
    if first_zero != "POINTS":
        failures.append("first value 0 is %s" % first_zero)
    landmarks = {"EXT_vertex_array": 1, "EXT_bgra": 1, "EXT_paletted_texture": 1, "BGR_EXT": 32992,
                 "BGRA_EXT": 32993, "PHONG_WIN": 33002, "PHONG_HINT_WIN": 33003,
                 "FOG_SPECULAR_TEXTURE_WIN": 33004, "ALL_ATTRIB_BITS": 1048575}
    for name, want in landmarks.items():
        if value(name) != want:
            failures.append("%s is %d, expected %d" % (name, value(name), want))
    for name in ("2D", "3D", "2_BYTES"):
        value(name)
    if rows[-1] != ("CLIENT_ALL_ATTRIB_BITS", 4294967295):
        failures.append("last row is %s" % (rows[-1],))
    if failures:
        sys.exit("\n".join(failures))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/include/GL"
    rows = build(folder)
    check(rows)
    out = sys.stdout
    out.write("// The names and values of the gl table's constants.\n")
    out.write("// Generated by tools/make_gl_constants.py from Mesa's GL/gl.h and GL/glext.h; do not edit.\n")
    out.write('#include "scripting/gl/glconstants.h"\n\n')
    out.write("const GlConstant kGlConstants[] = {\n")
    for name, value in rows:
        out.write('    {"%s", 0x%08Xu},\n' % (name, value))
    out.write("};\n\n")
    out.write("const size_t kGlConstantCount = sizeof(kGlConstants) / sizeof(kGlConstants[0]);\n")


if __name__ == "__main__":
    main()
