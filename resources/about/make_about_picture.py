#!/usr/bin/env python3
"""Makes the About picture, about_picture.jpg, from its drawing about_picture.xpm.

Run from anywhere:  python3 make_about_picture.py
It needs cjpeg (Debian: libjpeg-turbo-progs). The result is a baseline JPEG
with the two chroma channels at half resolution both ways (4:2:0) and a
density of 300 dots per inch.
"""
import pathlib
import re
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE / "about_picture.xpm"
TARGET = HERE / "about_picture.jpg"
DOTS_PER_INCH = 300


def read_xpm(path):
    """Width, height and RGB rows of an XPM with one character per pixel."""
    strings = re.findall(r'"([^"]*)"', path.read_text(encoding="ascii"))
    width, height, color_count, chars_per_pixel = map(int, strings[0].split()[:4])
    if chars_per_pixel != 1:
        sys.exit("only one character per pixel is supported")
    colors = {}
    for entry in strings[1:1 + color_count]:
        key, _, value = entry[0], entry[1:].split()[0], entry[1:].split()[1]
        colors[key] = bytes.fromhex(value.lstrip("#"))
    rows = strings[1 + color_count:1 + color_count + height]
    if len(rows) != height or any(len(row) != width for row in rows):
        sys.exit("the pixel rows do not match the XPM's size")
    return width, height, b"".join(colors[ch] for row in rows for ch in row)


def with_density(jpeg, dots_per_inch):
    """The JPEG with its JFIF header set to the density in dots per inch."""
    if jpeg[2:4] != b"\xff\xe0" or jpeg[6:11] != b"JFIF\x00":
        sys.exit("cjpeg wrote no JFIF header")
    density = dots_per_inch.to_bytes(2, "big")
    return jpeg[:13] + b"\x01" + density + density + jpeg[18:]


def main():
    width, height, pixels = read_xpm(SOURCE)
    ppm = b"P6 %d %d 255\n" % (width, height) + pixels
    jpeg = subprocess.run(
        ["cjpeg", "-quality", "90", "-baseline", "-sample", "2x2,1x1,1x1"],
        input=ppm, stdout=subprocess.PIPE, check=True).stdout
    TARGET.write_bytes(with_density(jpeg, DOTS_PER_INCH))


if __name__ == "__main__":
    main()
