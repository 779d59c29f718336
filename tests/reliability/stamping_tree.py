"""A tree of archives as a user keeps them: small and large archives, some
with a comment of their own, some stamped already, ZIP64, files named like
archives that are none, and the files and folders that the walk passes over.
"""

import os
import random
import zipfile

from archives import infozip_bytes, random_members, text_members, zip_bytes
from reltools import write_file


def build(root, comment, big_size=6 << 20, seed=7):
    """Writes the tree below `root`, which exists already."""
    rng = random.Random(seed)
    files = {}
    for i in range(30):
        files[f"small/a{i:02}.zip"] = zip_bytes(text_members(rng, rng.randint(1, 4)))
    for i in range(4):
        files[f"small/own-comment{i}.zip"] = zip_bytes(text_members(rng, 2), b"kendi yorumu")
    for i in range(3):
        files[f"small/stamped{i}.ZIP"] = stamp(zip_bytes(text_members(rng, 1)), comment)
    files["small/deep/er/Yedek.Zip"] = zip_bytes(text_members(rng, 3))
    files["small/infozip.zip"] = infozip_bytes(root, text_members(rng, 3))
    files["small/zip64.zip"] = zip_bytes(text_members(rng, 2), zip64=True)
    for i in range(3):
        files[f"big/large{i}.zip"] = zip_bytes(
            random_members(big_size, seed + i), compression=zipfile.ZIP_STORED
        )
    files["odd/notes.zip"] = b"not an archive at all\n"
    files["odd/zeros.zip"] = b"ends in two zero bytes, no end record\0\0"
    files["odd/empty.zip"] = b""
    files["odd/one.zip"] = b"\0"
    files["odd/readme.txt"] = b"kept as it is\n"
    files["odd/arsiv.zip.bak"] = zip_bytes(text_members(rng, 1))
    files[".git/hidden.zip"] = zip_bytes(text_members(rng, 1))
    for path, data in files.items():
        full = os.path.join(root, os.fsencode(path))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        write_file(full, data)
    os.chmod(os.path.join(root, b"small/a00.zip"), 0o444)  # read-only: still stamped
    os.makedirs(os.path.join(root, b"empty-folder"))
    os.symlink(b"../small", os.path.join(root, b"odd/link-to-small"))
    os.symlink(b"../small/a01.zip", os.path.join(root, b"odd/link.zip"))


def stamp(data, comment):
    return data[:-2] + len(comment).to_bytes(2, "little") + comment
