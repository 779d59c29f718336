#!/usr/bin/env python3
"""Renders the Windows icon file of zelvora.exe from the application icon.

    python3 windows_icon.py ICON.xpm OUTPUT.ico

The icon holds the drawing at 16, 32, 48, 64 and 256 pixels, 32-bit with
alpha. A size that is a whole multiple of the drawing makes every drawn pixel
a square, so the pixel art stays sharp (32, 64, 256 from a 32 x 32 drawing);
a size that divides the drawing averages each block of pixels (16: each 2 x 2
block, weighted by its alpha); any other size takes the drawn pixel under
each pixel's centre, which keeps the edges hard and the palette's colours (48:
the drawn pixels are alternately one and two pixels wide). The 256 entry is a PNG, as Windows
expects; the smaller ones are bitmaps, which every Windows reads. Only the
standard library is used.
"""
import pathlib
import struct
import sys

from render_icons import TRANSPARENT, read_xpm, rgba_png

SIZES = (16, 32, 48, 64, 256)
SMALLEST_PNG = 256


def opaque(pixel):
    return (0, 0, 0, 0) if pixel is TRANSPARENT else (*pixel, 255)


def averaged(block):
    """The mean of (r, g, b, a) pixels, each colour weighted by its alpha."""
    weight = sum(a for _, _, _, a in block)
    if weight == 0:
        return (0, 0, 0, 0)
    colour = [(sum(p[c] * p[3] for p in block) + weight // 2) // weight for c in range(3)]
    return (*colour, (weight + len(block) // 2) // len(block))


def at_size(rows, size):
    """The (r, g, b, a) rows of a square drawing, made size x size."""
    drawn = len(rows)
    if size % drawn == 0 or drawn % size:
        def under_centre(i):
            return (2 * i + 1) * drawn // (2 * size)
        return [[rows[under_centre(y)][under_centre(x)] for x in range(size)]
                for y in range(size)]
    step = drawn // size
    return [[averaged([rows[y * step + dy][x * step + dx]
                       for dy in range(step) for dx in range(step)])
             for x in range(size)] for y in range(size)]


def bitmap(rows):
    """An icon bitmap: its header, BGRA rows from the bottom, and the mask
    (set where nothing is drawn) that Windows without alpha shows."""
    size = len(rows)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def image(rows):
    size = len(rows)
    if size < SMALLEST_PNG:
        return bitmap(rows)
    return rgba_png(size, size, [b"".join(bytes(p) for p in row) for row in rows])


def ico(images):
    """An icon file of (size, image bytes) pairs."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                                 len(data), offset)
        offset += len(data)
    return directory + b"".join(data for _, data in images)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, rows = read_xpm(pathlib.Path(sys.argv[1]))
    if width != height:
        sys.exit(f"windows_icon: the drawing is {width}x{height}, not square")
    rows = [[opaque(pixel) for pixel in row] for row in rows]
    output = pathlib.Path(sys.argv[2])
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_bytes(ico([(size, image(at_size(rows, size))) for size in SIZES]))


if __name__ == "__main__":
    main()
