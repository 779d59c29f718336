#!/usr/bin/env bash
# Runs the zelvora-cli given on a small tree with a Turkish comment and checks
# the Report, the exit status and, with unzip and Python's zipfile, the
# comment in every archive.
#   stamp_small_tree.sh ZELVORA_CLI
set -euo pipefail
cli=$1
report_texts=$(dirname "$0")/../support/report_texts.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/ağaç

mkdir -p "$tree/alt"
python3 - "$tree" <<'PY'
import sys, zipfile
top = sys.argv[1]
for name in ("birinci.zip", "alt/ikinci.ZIP"):
    with zipfile.ZipFile(f"{top}/{name}", "w") as archive:
        archive.writestr("okubeni.txt", "içerik\n")
open(f"{top}/alt/not.txt", "w").write("arşiv değil\n")
PY

status=0
"$cli" --comment "Yedek: Şubat" "$tree/" >"$work/report" 2>"$work/errors" || status=$?
report=$(cat "$work/report") errors=$(cat "$work/errors")
expected=$(python3 "$report_texts" summary 1 3 2 2)
if [ "$status" -ne 0 ] || [ "$report" != "$expected" ] || [ -n "$errors" ]; then
  printf 'stamping run: exit %s\n--- report\n%s\n--- errors\n%s\n' "$status" "$report" "$errors"
  exit 1
fi

for archive in "$tree/birinci.zip" "$tree/alt/ikinci.ZIP"; do
  unzip -tq "$archive" >/dev/null
  grep -q "HTTP://WWW.ZELVORA.EXAMPLE" <<<"$(unzip -z "$archive")" ||
    { echo "unzip -z shows no trailer in $archive"; exit 1; }
done
python3 - "$tree" <<'PY'
import sys, zipfile
top = sys.argv[1]
want = "Yedek: Şubat\r\n\r\n HTTP://WWW.ZELVORA.EXAMPLE  Bilginin gerçek adresi ...".encode("cp1254")
for name in ("birinci.zip", "alt/ikinci.ZIP"):
    with zipfile.ZipFile(f"{top}/{name}") as archive:
        if archive.comment != want:
            sys.exit(f"{name}: comment {archive.comment!r}, expected {want!r}")
        if archive.read("okubeni.txt") != "içerik\n".encode():
            sys.exit(f"{name}: contents changed")
PY
echo "stamping run: 2 archives stamped, checked with unzip and zipfile"
