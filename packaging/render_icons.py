#!/usr/bin/env python3
"""Renders the hicolor icons of the desktop entry from the application icon.

    python3 render_icons.py ICON.xpm OUTPUT_FOLDER NAME SIZE...

Writes OUTPUT_FOLDER/SIZExSIZE/apps/NAME.png for every SIZE (a whole multiple
of the drawing's size: every drawn pixel becomes a square, so the pixel art
stays sharp) and OUTPUT_FOLDER/scalable/apps/NAME.svg, one square per drawn
pixel run. The colour "None" is transparent. Only the standard library is used.
"""
import pathlib
import re
import struct
import sys
import zlib

TRANSPARENT = None


def read_xpm(path):
    """Width, height and rows of (r, g, b) tuples or TRANSPARENT."""
    text = re.sub(r"/\*.*?\*/", "", path.read_text(encoding="ascii"), flags=re.S)
    strings = re.findall(r'"([^"]*)"', text)
    width, height, color_count, chars_per_pixel = map(int, strings[0].split()[:4])
    if chars_per_pixel != 1:
        sys.exit("render_icons: only one character per pixel is supported")
    colors = {}
    for entry in strings[1:1 + color_count]:
        key, kind, value = entry[0], *entry[1:].split()[:2]
        if kind != "c":
            sys.exit("render_icons: only colour ('c') entries are supported")
        colors[key] = TRANSPARENT if value.lower() == "none" else tuple(
            bytes.fromhex(value.lstrip("#")))
    rows = strings[1 + color_count:1 + color_count + height]
    if len(rows) != height or any(len(row) != width for row in rows):
        sys.exit("render_icons: the pixel rows do not match the XPM's size")
    return width, height, [[colors[ch] for ch in row] for row in rows]


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def rgba(pixel):
    return b"\0\0\0\0" if pixel is TRANSPARENT else bytes(pixel) + b"\xff"


def rgba_png(width, height, lines):
    """An 8-bit RGBA PNG of lines, each a row's RGBA bytes from the top."""
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"".join(b"\0" + line for line in lines)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(data, 9)) + png_chunk(b"IEND", b""))


def png(rows, scale):
    """An 8-bit RGBA PNG of the rows, every pixel a scale x scale square."""
    lines = []
    for row in rows:
        lines.extend([b"".join(rgba(pixel) * scale for pixel in row)] * scale)
    return rgba_png(len(rows[0]) * scale, len(rows) * scale, lines)


def runs(row):
    """(start, length, colour) of each run of one opaque colour in a row."""
    start = 0
    for x in range(1, len(row) + 1):
        if x == len(row) or row[x] != row[start]:
            if row[start] is not TRANSPARENT:
                yield start, x - start, row[start]
            start = x


def svg(width, height, rows):
    rects = []
    for y, row in enumerate(rows):
        for x, length, (r, g, b) in runs(row):
            rects.append(f'<rect x="{x}" y="{y}" width="{length}" height="1" '
                         f'fill="#{r:02x}{g:02x}{b:02x}"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">\n' +
            "\n".join(rects) + "\n</svg>\n")


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    source, output, name = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
    width, height, rows = read_xpm(source)
    for size in map(int, sys.argv[4:]):
        if size % width or size % height or size // width != size // height:
            sys.exit(f"render_icons: {size} is no whole multiple of {width}x{height}")
        write(output / f"{size}x{size}" / "apps" / f"{name}.png", png(rows, size // width))
    write(output / "scalable" / "apps" / f"{name}.svg",
          svg(width, height, rows).encode("ascii"))


if __name__ == "__main__":
    main()
