#!/usr/bin/env python3
"""Writes the hand-made seeds of the comment writer's corpus into
fuzz/corpus (the layout of an input is described at the top of
zip_comment_fuzz_target.cpp). Cases found by fuzzing sit beside them."""

import os
import struct

BLOCK = 131072
END_RECORD = b"PK\x05\x06" + bytes(18)  # an end record without a comment
NO_FILLER = 0x10
LONG_COMMENT = 0x04
REPLACE = 0x20
STRIP = 0x40
SIGNATURE = b"PK\x05\x06"


def with_comment(comment):
    """An empty archive's end record with `comment` as its comment."""
    return END_RECORD[:-2] + struct.pack("<H", len(comment)) + comment


def case(tail, blocks=0, delta=0, comment_length=5, pattern=b"yorum", flags=0, filler=0x41):
    header = bytes([blocks | flags, delta & 0xFF]) + struct.pack("<H", comment_length & 0xFFFF)
    return header + bytes([len(pattern), filler]) + pattern + tail


SEEDS = {
    "empty-archive": case(END_RECORD, flags=NO_FILLER),
    "archive-with-comment": case(END_RECORD[:-2] + b"\x03\x00abc", flags=NO_FILLER),
    "two-zero-bytes-no-record": case(b"not an archive\0\0", flags=NO_FILLER),
    "empty-file": case(b"", flags=NO_FILLER),
    "one-byte": case(b"\0", flags=NO_FILLER),
    "short-record": case(END_RECORD[:21], flags=NO_FILLER),
    "empty-comment": case(END_RECORD, flags=NO_FILLER, comment_length=0, pattern=b""),
    "longest-comment": case(END_RECORD, flags=NO_FILLER, comment_length=65535),
    "comment-too-long": case(END_RECORD, flags=NO_FILLER | LONG_COMMENT, comment_length=0),
    "comment-of-zero-bytes": case(END_RECORD, flags=NO_FILLER, comment_length=300, pattern=b"\0"),
    "one-block-exactly": case(END_RECORD, blocks=1),
    "one-block-and-one-byte": case(END_RECORD, blocks=1, delta=1),
    "one-block-less-one-byte": case(END_RECORD, blocks=1, delta=-1),
    "record-across-block-edge": case(END_RECORD, blocks=1, delta=10),
    "record-starts-at-block-edge": case(END_RECORD, blocks=1, delta=22),
    "record-ends-one-past-edge": case(END_RECORD, blocks=1, delta=21),
    "record-one-past-start": case(END_RECORD, blocks=1, delta=23),
    "zero-filler-two-blocks": case(b"\0\0", blocks=2, filler=0),
    "three-blocks-record": case(END_RECORD, blocks=3, delta=-5),
    "signature-only-at-end": case(b"PK\x05\x06\0\0", flags=NO_FILLER),
    "record-not-last": case(END_RECORD + b"\0\0", flags=NO_FILLER),
    # Adding a comment that would hold the signature of an end record.
    "comment-holding-signature": case(END_RECORD, flags=NO_FILLER, comment_length=30,
                                      pattern=b"ab" + SIGNATURE),
    # Replacing and stripping.
    "replace-comment": case(with_comment(b"eski"), flags=NO_FILLER | REPLACE),
    "replace-without-comment": case(END_RECORD, flags=NO_FILLER | REPLACE),
    "replace-with-the-same-comment": case(with_comment(b"yorum"), flags=NO_FILLER | REPLACE),
    "replace-padded": case(END_RECORD + bytes(500), flags=NO_FILLER | REPLACE),
    "replace-across-block-edge": case(with_comment(b"eski yorum"), blocks=1, delta=20,
                                      flags=REPLACE),
    "replace-with-signature": case(with_comment(b"eski"), flags=NO_FILLER | REPLACE,
                                   comment_length=8, pattern=SIGNATURE),
    "strip-comment": case(with_comment(b"eski"), flags=NO_FILLER | STRIP),
    "strip-without-comment": case(END_RECORD, flags=NO_FILLER | STRIP),
    "strip-padded": case(with_comment(b"eski") + bytes(40), flags=NO_FILLER | STRIP),
    # A comment that holds a record the locator rejects but the readers take:
    # its own comment runs past the end of the file.
    "replace-record-in-comment": case(with_comment(END_RECORD[:-2] + b"\x10\x00"),
                                      flags=NO_FILLER | REPLACE),
    "strip-record-in-comment": case(with_comment(END_RECORD[:-2] + b"\x10\x00"),
                                    flags=NO_FILLER | STRIP),
    # ... followed by more bytes; a cut signature at the end; a record on
    # another disk.
    "replace-record-and-more-in-comment": case(with_comment(END_RECORD + b"tail"),
                                               flags=NO_FILLER | REPLACE),
    "replace-cut-signature-in-comment": case(with_comment(b"abc" + SIGNATURE),
                                             flags=NO_FILLER | REPLACE),
    "strip-record-on-another-disk-in-comment": case(
        with_comment(b"x" + SIGNATURE + b"\x01" + bytes(17)), flags=NO_FILLER | STRIP),
}


def main():
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(corpus, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(corpus, "seed-" + name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
