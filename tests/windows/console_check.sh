#!/usr/bin/env bash
# zelvora-cli on a console: the Report's Turkish letters reach the terminal.
# script(1) gives the program a terminal, on which wine gives it a console;
# the console's wide text reaches the terminal as UTF-8.
# Usage: console_check.sh ZELVORA_CLI_EXE
set -euo pipefail
cli=$1
report_texts=$(dirname "$0")/../support/report_texts.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/Arşiv"
printf 'PK' >"$work/Arşiv/a.zip"  # no archive: the writer's failure line
folder="Z:${work//\//\\}\\Arşiv"

status=0
script -qec "wine '$cli' '$folder'" /dev/null </dev/null >"$work/terminal" || status=$?

# What the terminal shows: escape sequences do nothing visible, and a carriage
# return starts its line again.
sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r*$//' -e 's/.*\r//' "$work/terminal" >"$work/screen"

mapfile -t expected < <(python3 "$report_texts" failed "$folder\\a.zip"
  python3 "$report_texts" summary 0 1 1 0 | tail -n +2)
failed=0
for line in "${expected[@]}"; do
  if ! grep -qxF -- "$line" "$work/screen"; then
    echo "missing on the console: $line"
    failed=1
  fi
done
if [ "$status" != 1 ]; then
  echo "exit status $status, expected 1 (one failure line)"
  failed=1
fi
if [ $failed = 1 ]; then
  echo "--- the console showed:"
  cat "$work/screen"
  exit 1
fi
echo "the console shows the Report in Turkish letters"
