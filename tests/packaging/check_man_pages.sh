#!/usr/bin/env bash
# Lints every man page given with mandoc and with man's own formatter
# (groff's warnings), and checks that the pages of zelvora-cli name every
# option of the zelvora-cli given.
#   check_man_pages.sh ZELVORA_CLI PAGE...
set -euo pipefail
cli=$1
shift
failed=0
for page in "$@"; do
  mandoc -T lint -W warning "$page" || failed=1
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    printf '%s: man warns:\n%s\n' "$page" "$warnings"
    failed=1
  fi
done

mapfile -t options < <("$cli" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ ${#options[@]} -gt 0 ] || { echo "zelvora-cli --help names no option"; exit 1; }
for page in "$@"; do
  [[ $(basename "$page") == zelvora-cli.1* ]] || continue
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
  for option in "${options[@]}"; do
    grep -qF -- "$option" <<<"$text" || { echo "$page does not name $option"; failed=1; }
  done
done
exit $failed
