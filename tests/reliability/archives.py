"""Archives for the reliability tests, written by Python's zipfile and by
Info-ZIP zip, the writer's rule for which of them receive the comment, and
the independent readers that check an archive afterwards."""

import io
import os
import random
import shutil
import struct
import subprocess
import zipfile

END_RECORD = b"PK\x05\x06"


def zip_bytes(members, comment=b"", zip64=False, compression=zipfile.ZIP_DEFLATED):
    """An archive written by Python's zipfile."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for name, data in members:
            with archive.open(name, "w", force_zip64=zip64) as member:
                member.write(data)
        archive.comment = comment
    return buffer.getvalue()


def infozip_bytes(folder, members):
    """An archive written by Info-ZIP zip, from files made in `folder`."""
    work = os.path.join(folder, b"infozip-work")
    os.makedirs(work)
    for name, data in members:
        with open(os.path.join(work, os.fsencode(name)), "wb") as f:
            f.write(data)
    subprocess.run([b"zip", b"-q", b"-r", b"../out.zip", b"."], cwd=work, check=True)
    out = os.path.join(folder, b"out.zip")
    with open(out, "rb") as f:
        data = f.read()
    os.remove(out)
    shutil.rmtree(work)
    return data


def text_members(rng, count):
    words = [b"arsiv", b"yedek", b"belge", b"rapor", b"not", b"liste"]
    return [
        (f"m{i}.txt", b" ".join(rng.choice(words) for _ in range(rng.randint(1, 400))))
        for i in range(count)
    ]


def random_members(size, seed):
    return [("data.bin", random.Random(seed).randbytes(size))]


def receives_comment(data):
    """The rule of the writer: an end record without a comment closes the file."""
    return len(data) >= 22 and data[-22:-18] == END_RECORD and data[-2:] == b"\0\0"


def stamped(data, comment):
    if not receives_comment(data) or len(comment) > 65535:
        return data
    return data[:-2] + struct.pack("<H", len(comment)) + comment


def check_with_readers(test, path, comment):
    """Python's zipfile and Info-ZIP unzip both read the archive whole, with
    `comment` as its comment."""
    with zipfile.ZipFile(os.fsdecode(path)) as archive:
        test.assertIsNone(archive.testzip(), path)
        test.assertEqual(archive.comment, comment, path)
    result = subprocess.run([b"unzip", b"-tqq", path], capture_output=True)
    test.assertEqual(result.returncode, 0, (path, result.stdout, result.stderr))
