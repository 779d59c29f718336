#!/usr/bin/env bash
# zelvora-cli.exe under wine on a tree that the ANSI calls could not walk: an
# archive more than 260 characters deep, and names with letters outside
# Windows-1254. Each archive is checked with Info-ZIP's unzip; the Report
# names the one that is no ZIP with "?" for the letters it cannot show.
# Usage: wide_paths_check.sh ZELVORA_CLI_EXE
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "wide_paths_check: $*" >&2; exit 1; }

deep="$work/tree/$(printf 'k%.0s' {1..90})/$(printf 'l%.0s' {1..90})/$(printf 'm%.0s' {1..90})"
archives=("$deep/derin.zip" "$work/tree/Журнал/α.zip" "$work/tree/Журнал/β.zip")
mkdir -p "$deep" "$work/tree/Журнал"
python3 - "${archives[@]}" <<'ZIPS'
import sys, zipfile
for path in sys.argv[1:]:
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("metin.txt", "merhaba")
ZIPS
printf 'PK' >"$work/tree/Журнал/ω.zip"
folder="Z:${work//\//\\}\\tree"
[ "${#deep}" -gt 260 ] || fail "the tree is not deep enough"

wine "$cli" --comment "Uzun yol" "$folder" | iconv -f CP1254 -t UTF-8 >"$work/report.txt" || true

for archive in "${archives[@]}"; do
  unzip -tq "$archive" >/dev/null || fail "$archive is damaged"
  grep -q "^Uzun yol" <<<"$(unzip -z "$archive")" || fail "$archive has no comment"
done
[ "$(cat "$work/tree/Журнал/ω.zip")" = PK ] || fail "ω.zip was changed"
report_texts=$(dirname "$0")/../support/report_texts.py
mapfile -t expected < <(python3 "$report_texts" failed "$folder\\??????\\?.zip"
  python3 "$report_texts" summary 4 4 4 3 | tail -n +2)
for line in "${expected[@]}"; do
  grep -qxF -- "$line" "$work/report.txt" || fail "no Report line \"$line\" in: $(cat "$work/report.txt")"
done
echo "wide_paths_check: the deep archive and the other letters are stamped"
