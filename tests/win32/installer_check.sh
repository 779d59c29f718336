#!/usr/bin/env bash
# The installer under wine: a silent install puts both programs under Program
# Files with a Start menu shortcut and a registered uninstaller, which show
# zelvora.exe's icon, the uninstaller itself the installer's; the installed
# zelvora-cli.exe stamps a tree (checked with Info-ZIP's unzip); the silent
# uninstall, which finishes in the background, leaves nothing behind.
# Usage: installer_check.sh zelvora-VERSION-setup.exe
set -euo pipefail
installer=$1
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvora'
drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files/Zelvora"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zelvora/Zelvora.lnk"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "installer_check: $*" >&2; exit 1; }
# Polls for up to 30 s.
wait_for() { for _ in $(seq 300); do if "$@"; then return 0; fi; sleep 0.1; done; "$@"; }
gone() { [ ! -e "$folder" ] && [ ! -e "$(dirname "$shortcut")" ] && ! wine reg query "$key" >/dev/null 2>&1; }

cp "$installer" "$work/setup.exe"
(cd "$work" && wine cmd /c "setup.exe /S")
wait_for test -e "$folder/zelvora-cli.exe" || fail "no zelvora-cli.exe under Program Files"
[ -e "$folder/zelvora.exe" ] || fail "no zelvora.exe under Program Files"
wait_for test -e "$shortcut" || fail "no Start menu shortcut"
wine reg query "$key" /v UninstallString | grep -q 'kaldir.exe' || fail "no registered uninstaller"
wine reg query "$key" /v DisplayName | grep -q 'Zelvora' || fail "no name for the uninstaller"
wine reg query "$key" /v DisplayIcon | grep -qF 'C:\Program Files\Zelvora\zelvora.exe,0' \
  || fail "the uninstall entry does not show zelvora.exe's icon"
python3 - "$shortcut" <<'SHORTCUT' || fail "the shortcut does not show zelvora.exe's icon"
import struct, sys
link = open(sys.argv[1], "rb").read()
flags, = struct.unpack_from("<I", link, 0x14)
icon_index, = struct.unpack_from("<i", link, 0x38)
at = 0x4C
if flags & 0x01:  # the target's item list
    at += 2 + struct.unpack_from("<H", link, at)[0]
if flags & 0x02:  # the target's place
    at += struct.unpack_from("<I", link, at)[0]
assert flags & 0x80, "the texts are not UTF-16"
texts = {}
for flag in (0x04, 0x08, 0x10, 0x20, 0x40):  # name, path, folder, arguments, icon
    if flags & flag:
        length, = struct.unpack_from("<H", link, at)
        texts[flag] = link[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        at += 2 + 2 * length
icon = texts.get(0x40, "").rstrip("\0")  # wine counts the ending nul
assert icon.lower().endswith("\\zelvora\\zelvora.exe") and icon_index == 0, (icon, icon_index)
SHORTCUT
wrestool -x --type=14 "$installer" >"$work/setup.ico"
wrestool -x --type=14 "$folder/kaldir.exe" >"$work/uninstaller.ico"
cmp -s "$work/setup.ico" "$work/uninstaller.ico" || fail "the uninstaller has another icon than the installer"

mkdir -p "$work/tree/alt"
python3 - "$work/tree" <<'ZIPS'
import sys, zipfile
for name in ("bir.zip", "alt/iki.zip"):
    with zipfile.ZipFile(f"{sys.argv[1]}/{name}", "w") as archive:
        archive.writestr("metin.txt", "merhaba")
ZIPS
wine "C:\\Program Files\\Zelvora\\zelvora-cli.exe" --comment "Kurulumdan yorum" "Z:${work//\//\\}\\tree" >"$work/report.txt" \
  || fail "the installed zelvora-cli failed: $(cat "$work/report.txt")"
for name in bir.zip alt/iki.zip; do
  unzip -tq "$work/tree/$name" >/dev/null || fail "$name is damaged"
  # grep -q stops reading at the first match: read the whole output first,
  # or unzip's broken pipe fails the line under pipefail.
  grep -q "Kurulumdan yorum" <<<"$(unzip -z "$work/tree/$name")" || fail "$name has no comment"
done

wine "C:\\Program Files\\Zelvora\\kaldir.exe" /S
wait_for gone || fail "the uninstall left something behind"
echo "installer_check: installed, stamped a tree, uninstalled without a trace"
