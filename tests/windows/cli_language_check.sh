#!/usr/bin/env bash
# zelvora-cli.exe's messages follow the user's interface language: Turkish
# on a Turkish Windows, English on an English one. Wine takes that language
# from LC_MESSAGES; the Windows-1254 bytes of the message are read as such.
# Usage: cli_language_check.sh ZELVORA_CLI_EXE
set -euo pipefail
cli=$1
failed=0
check() {
  local language=$1 expected=$2 shown
  shown=$(LC_MESSAGES=$language wine "$cli" --bilinmeyen x 2>&1 >/dev/null </dev/null |
    head -n 1 | iconv -f CP1254 -t UTF-8 | tr -d '\r') || true
  if [ "$shown" != "$expected" ]; then
    printf 'with LC_MESSAGES=%s: %s\n  expected: %s\n' "$language" "$shown" "$expected"
    failed=1
  fi
}
check tr_TR.UTF-8 "zelvora-cli: tanınmayan seçenek: --bilinmeyen"
check en_US.UTF-8 "zelvora-cli: unknown option: --bilinmeyen"
[ $failed = 0 ] && echo "the messages follow the interface language"
exit $failed
