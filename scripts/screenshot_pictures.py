#!/usr/bin/env python3
"""The README's pictures and what they were made from (scripts/screenshots).

Each picture shows one window twice, the Qt window on the left and the Win32
window on the right, and carries in a PNG text chunk "zelvora:made-from" the
SHA-256 of what that window is built from: the lines "HASH  PATH" (as
sha256sum writes them), sorted by path, of every file under forms/ and
resources/ but those that only another window is built from (its layout
table, its text, its picture). A picture whose chunk differs from the
tree's is older than the tree; a caption change leaves one picture stale.

  screenshot_pictures.py made-from TOP PICTURE.png
  screenshot_pictures.py compose MADE_FROM QT.png WINDOWS.png OUTPUT.png
  screenshot_pictures.py check TOP PICTURE.png...

compose needs Pillow; made-from and check need only Python itself, so that
the check runs anywhere the tests run.
"""
import fnmatch
import hashlib
import os
import struct
import sys
import zlib

KEY = "zelvora:made-from"
INPUT_FOLDERS = ("forms", "resources")
# The files that one window alone is built from, by the name of its picture.
# A file named nowhere here shows in every window, so a new or renamed file
# leaves every picture stale until they are made again, never one too few.
OWN_INPUTS = {
    "main-window.png": ("forms/form1_layout.*",),
    "about-window.png": ("forms/form3_layout.*", "forms/about_note.*", "resources/about/*"),
    "help-window.png": ("forms/form4_layout.*", "forms/help_text.*"),
}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def input_files(top):
    """The files the windows are built from, relative to TOP, sorted as bytes."""
    found = []
    for folder in INPUT_FOLDERS:
        for parent, folders, files in os.walk(os.path.join(top, folder)):
            folders[:] = [name for name in folders if name != "__pycache__"]
            for name in files:
                path = os.path.join(parent, name)
                if not name.endswith("~") and not os.path.islink(path):
                    found.append(os.path.relpath(path, top))
    return sorted(found, key=os.fsencode)


def inputs_of(top, picture):
    """The files the window of PICTURE is built from: all but other windows' own."""
    others = [pattern for name, patterns in OWN_INPUTS.items()
              if name != os.path.basename(picture) for pattern in patterns]
    return [path for path in input_files(top)
            if not any(fnmatch.fnmatchcase(path, pattern) for pattern in others)]


def made_from(top, picture):
    listing = hashlib.sha256()
    for relative in inputs_of(top, picture):
        with open(os.path.join(top, relative), "rb") as source:
            content = hashlib.sha256(source.read()).hexdigest()
        listing.update(f"{content}  {relative}\n".encode())
    return listing.hexdigest()


def text_chunks(path):
    """The tEXt chunks of the PNG file PATH as a dict; ValueError if it is no whole PNG."""
    with open(path, "rb") as picture:
        data = picture.read()
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("is no PNG picture")
    texts, at = {}, len(PNG_SIGNATURE)
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc = data[at + 8 + length:at + 12 + length]
        if len(body) != length or len(crc) != 4:
            break
        if struct.unpack(">I", crc)[0] != zlib.crc32(kind + body):
            raise ValueError(f"has a damaged {kind.decode('latin-1')} chunk")
        if kind == b"IEND":
            return texts
        if kind == b"tEXt" and b"\0" in body:
            key, value = body.split(b"\0", 1)
            texts[key.decode("latin-1")] = value.decode("latin-1")
        at += 12 + length
    raise ValueError("is cut short")


def why_stale(top, picture):
    """None when PICTURE (relative to TOP) shows the tree, else what is wrong with it."""
    path = os.path.join(top, picture)
    if not os.path.exists(path):
        return "is missing"
    try:
        recorded = text_chunks(path).get(KEY)
    except ValueError as fault:
        return str(fault)
    if recorded is None:
        return "does not record what it was made from"
    if recorded != made_from(top, picture):
        return "is older than forms/ and resources/"
    return None


def check(top, pictures):
    stale = [(picture, why_stale(top, picture)) for picture in pictures]
    stale = [(picture, why) for picture, why in stale if why]
    for picture, why in stale:
        print(f"screenshots: {picture} {why}", file=sys.stderr)
    if stale:
        print("screenshots: bash scripts/screenshots makes the pictures again", file=sys.stderr)
        return 1
    print("screenshots: the pictures in docs/ show what forms/ and resources/ hold")
    return 0


LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LABEL_HEIGHT = 22
GAP = 16


def compose(recorded, qt_picture, windows_picture, output):
    from PIL import Image, ImageDraw, ImageFont, PngImagePlugin

    font = ImageFont.truetype(LABEL_FONT, 13)
    shots = [("Linux (Qt)", Image.open(qt_picture).convert("RGB")),
             ("Windows", Image.open(windows_picture).convert("RGB"))]
    width = sum(shot.width for _, shot in shots) + GAP * (len(shots) - 1)
    height = LABEL_HEIGHT + max(shot.height for _, shot in shots)
    canvas = Image.new("RGB", (width, height), "white")
    draw = ImageDraw.Draw(canvas)
    left = 0
    for label, shot in shots:
        draw.text((left + 2, 3), label, fill="#404040", font=font)
        canvas.paste(shot, (left, LABEL_HEIGHT))
        left += shot.width + GAP
    info = PngImagePlugin.PngInfo()
    info.add_text(KEY, recorded)
    partial = output + ".part"
    canvas.save(partial, "PNG", pnginfo=info, optimize=True)
    os.replace(partial, output)
    return 0


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "made-from":
        print(made_from(arguments[1], arguments[2]))
        return 0
    if len(arguments) == 5 and arguments[0] == "compose":
        return compose(*arguments[1:])
    if len(arguments) >= 3 and arguments[0] == "check":
        return check(arguments[1], arguments[2:])
    print(__doc__.strip().split("\n\n")[2], file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
