#!/usr/bin/env bash
# The installer as a user meets it under wine: each page is shown and its
# default button pressed (installer_pages.exe), and the Turkish texts that
# reach the screen are checked, with the licence page and the branding line;
# then the uninstall entry's publisher and size, and the licence in the
# version resources of the installer and of both installed programs.
# Usage: installer_texts_check.sh INSTALLER_PAGES_EXE zelvora-VERSION-setup.exe VERSION
set -euo pipefail
pages=$1
installer=$2
version=$3
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvora'
folder="$WINEPREFIX/drive_c/Program Files/Zelvora"
work=$(mktemp -d)
uninstall() { wine "C:\\Program Files\\Zelvora\\kaldir.exe" /S >/dev/null 2>&1 || true; }
trap 'uninstall; rm -rf "$work"' EXIT
fail() { echo "installer_texts_check: $*" >&2; exit 1; }

cp "$installer" "$work/setup.exe"
cp "$pages" "$work/pages.exe"
wine "Z:${work//\//\\}\\pages.exe" "Z:${work//\//\\}\\setup.exe" >"$work/screen.txt" ||
  fail "the installer did not run to its end: $(cat "$work/screen.txt")"

shown=(
  "Zelvora $version"
  "Lisans"
  "Zelvora özgür yazılımdır ve MIT lisansıyla dağıtılır:"
  "Copyright (c) 2026 The Zelvora developers"
  "Zelvora'yı kurmak istediğiniz klasörü seçiniz."
  "Zelvora bilgisayarınıza yüklendi."
  "Lütfen 'Bitir'e basarak kurulumu sonlandırın."
)
for line in "${shown[@]}"; do
  grep -qxF -- "$line" "$work/screen.txt" || fail "no page shows \"$line\""
done
for wrong in "Nullsoft" "  bilgisayar" "bilgisayariniza" "şeçiniz"; do
  if grep -qF -- "$wrong" "$work/screen.txt"; then fail "a page shows \"$wrong\""; fi
done

wine reg query "$key" /v Publisher | grep -qF "The Zelvora developers" ||
  fail "the uninstall entry names no publisher"
estimated=$(wine reg query "$key" /v EstimatedSize | tr -d '\r' | awk '/EstimatedSize/ {print $3}')
python3 - "$folder" "$estimated" <<'SIZE' || fail "the uninstall entry gives the size $estimated"
import os, sys
folder, estimated = sys.argv[1], int(sys.argv[2], 0)
total = sum(os.path.getsize(os.path.join(top, name))
            for top, _, names in os.walk(folder) for name in names)
assert total > 0 and abs(estimated - total // 1024) <= 1, (estimated, total // 1024)
SIZE

for program in "$work/setup.exe" "$folder/zelvora.exe" "$folder/zelvora-cli.exe"; do
  wrestool -x --raw --type=16 "$program" >"$work/version.bin"
  python3 - "$work/version.bin" <<'LICENCE' || fail "$(basename "$program") names no licence"
import re, sys
texts = [t for t in re.split("\0+", open(sys.argv[1], "rb").read().decode("utf-16-le", "replace"))]
assert any(t.endswith("License") and texts[i + 1] == "MIT" for i, t in enumerate(texts[:-1]))
LICENCE
done
echo "installer_texts_check: every page reads as it should; publisher, size and licence are there"
