#!/usr/bin/env bash
# The application icon file and the programs that carry it, read with
# icoutils: the icon holds 16, 32, 48, 64 and 256 pixels at 32 bits, the 256
# one PNG-compressed; zelvora.exe's first icon group and the installer's icon
# hold those same pictures.
# Usage: icon_resources_check.sh zelvora.ico zelvora.exe zelvora-VERSION-setup.exe
set -euo pipefail
icon=$1 program=$2 installer=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "icon_resources_check: $*" >&2; exit 1; }

# "SIZE BITS" of each picture of an icon file.
pictures() { icotool -l "$1" | sed -E 's/.*--width=([0-9]+).*--bit-depth=([0-9]+).*/\1 \2/'; }

pictures "$icon" >"$work/icon.txt"
[ "$(cat "$work/icon.txt")" = "$(printf '%s 32\n' 16 32 48 64 256)" ] \
  || fail "the icon holds $(tr '\n' ',' <"$work/icon.txt")"

python3 - "$icon" <<'FORMATS' || fail "a picture of the icon is not stored as Windows reads it"
import struct, sys
data = open(sys.argv[1], "rb").read()
reserved, kind, count = struct.unpack_from("<HHH", data)
assert (reserved, kind) == (0, 1)
for i in range(count):
    width, height, _, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
    size = width or 256
    picture = data[offset:offset + length]
    assert len(picture) == length
    if size == 256:
        assert picture.startswith(b"\x89PNG\r\n\x1a\n"), "the 256 picture is no PNG"
    else:
        # A bitmap with its colour and mask rows, twice as high as it is wide.
        header = struct.unpack_from("<IiiHH", picture)
        assert header == (40, size, 2 * size, 1, 32), header
        assert length == 40 + size * size * 4 + (size + 31) // 32 * 4 * size
FORMATS

# The first icon group is the one Explorer and the shortcuts show.
first=$(wrestool -l --type=14 "$program" | head -1)
case $first in *--name=1\ *) ;; *) fail "the first icon group of zelvora.exe is $first" ;; esac
wrestool -x --type=14 --name=1 "$program" >"$work/program.ico"
[ "$(pictures "$work/program.ico")" = "$(cat "$work/icon.txt")" ] || fail "zelvora.exe's icon is not the icon file"
[ "$(wrestool -l --type=14 "$program" | wc -l)" -eq 1 ] || fail "zelvora.exe has more than one icon group"

wrestool -x --type=14 "$installer" >"$work/installer.ico"
[ "$(pictures "$work/installer.ico")" = "$(cat "$work/icon.txt")" ] || fail "the installer's icon is not the icon file"
echo "icon_resources_check: the icon file, zelvora.exe and the installer carry the application icon"
