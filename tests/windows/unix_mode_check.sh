#!/usr/bin/env bash
# zelvora-cli.exe under wine keeps the Unix mode of the archives it stamps:
# one with the mode wine gives a new file is stamped and keeps it, one that
# only its owner may read is left as it is with its Report line (50), since
# wine could give its copy only a wider mode. Checked with stat and with
# Info-ZIP's unzip.
# Usage: unix_mode_check.sh ZELVORA_CLI_EXE
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "unix_mode_check: $*" >&2; exit 1; }

umask 022
mkdir "$work/tree"
python3 - "$work/tree" <<'ZIPS'
import sys, zipfile
for name in ("ortak.zip", "ozel.zip"):
    with zipfile.ZipFile(f"{sys.argv[1]}/{name}", "w") as archive:
        archive.writestr("metin.txt", "merhaba")
ZIPS
chmod 0644 "$work/tree/ortak.zip"
chmod 0600 "$work/tree/ozel.zip"
cp "$work/tree/ozel.zip" "$work/ozel.before"
folder="Z:${work//\//\\}\\tree"

wine "$cli" --comment "Mod" "$folder" | iconv -f CP1254 -t UTF-8 >"$work/report.txt" || true

[ "$(stat -c %a "$work/tree/ortak.zip")" = 644 ] ||
  fail "ortak.zip has the mode $(stat -c %a "$work/tree/ortak.zip") instead of 644"
unzip -tq "$work/tree/ortak.zip" >/dev/null || fail "ortak.zip is damaged"
grep -q "^Mod" <<<"$(unzip -z "$work/tree/ortak.zip")" || fail "ortak.zip has no comment"
[ "$(stat -c %a "$work/tree/ozel.zip")" = 600 ] ||
  fail "ozel.zip has the mode $(stat -c %a "$work/tree/ozel.zip") instead of 600"
cmp -s "$work/tree/ozel.zip" "$work/ozel.before" || fail "ozel.zip was changed"
report_texts=$(dirname "$0")/../support/report_texts.py
grep -qxF "$(python3 "$report_texts" failed-with-code "$folder\\ozel.zip" 50)" "$work/report.txt" ||
  fail "no Report line for ozel.zip: $(cat "$work/report.txt")"
[ "$(ls -A "$work/tree" | wc -l)" = 2 ] || fail "files were left behind: $(ls -A "$work/tree")"
echo "unix_mode_check: 0644 kept, 0600 left as it was with its line"
