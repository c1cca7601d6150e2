#!/usr/bin/env python3
"""Writes readme.html, the player's page the About page points to, from README.md: its title and
opening, and the parts a player reads ("Playing" and "Libraries used"), Python standard library only.

    python3 tools/make_readme_html.py README.md build/readme.html

The Markdown the README uses is enough: headings, paragraphs, bullet lists (with continued lines),
indented code blocks and `code` spans.
"""

import html
import re
import sys

PLAYER_PARTS = ("Playing", "Libraries used")


def player_lines(markdown):
    """The title, the opening and the player's parts, as the README's lines."""
    kept, keep = [], True
    for line in markdown.splitlines():
        if line.startswith("## "):
            keep = line[3:].strip() in PLAYER_PARTS
        if keep:
            kept.append(line)
    return kept


def inline(text):
    return re.sub(r"`([^`]+)`", r"<code>\1</code>", html.escape(text, quote=False))


def to_html(lines):
    out, paragraph, items, code = [], [], [], []

    def flush():
        if paragraph:
            out.append("<p>" + inline(" ".join(paragraph)) + "</p>")
            paragraph.clear()
        if items:
            out.append("<ul>\n" + "\n".join("<li>" + inline(i) + "</li>" for i in items) + "\n</ul>")
            items.clear()
        if code:
            out.append("<pre>" + html.escape("\n".join(code), quote=False) + "</pre>")
            code.clear()

    for line in lines:
        if line.startswith("    ") and not paragraph and not items:
            code.append(line[4:])
        elif not line.strip():
            flush()
        elif line.startswith("#"):
            flush()
            level = len(line) - len(line.lstrip("#"))
            out.append("<h%d>%s</h%d>" % (level, inline(line[level:].strip()), level))
        elif line.startswith("- "):
            if paragraph or code:
                flush()
            items.append(line[2:].strip())
        elif items and line.startswith("  "):
            items[-1] += " " + line.strip()
        else:
            if code:
                flush()
            paragraph.append(line.strip())
    flush()
    return out


def main(source, target):
    with open(source, encoding="utf-8") as f:
        lines = player_lines(f.read())
    title = lines[0].lstrip("# ").strip() if lines else ""
    page = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
            "<title>%s</title>" % html.escape(title), "</head>", "<body>"] + to_html(lines) + ["</body>",
                                                                                                 "</html>"]
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    main(sys.argv[1], sys.argv[2])
