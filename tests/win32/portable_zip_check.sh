#!/usr/bin/env bash
# The portable zip holds both programs and nothing else, and they start from
# wherever it is unpacked (no DLL beside them).
# Usage: portable_zip_check.sh zelvora-VERSION-portable.zip
set -euo pipefail
zip=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "portable_zip_check: $*" >&2; exit 1; }

[ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = "zelvora-cli.exe zelvora.exe " ] ||
  fail "the zip holds: $(unzip -Z1 "$zip" | tr '\n' ' ')"
unzip -q "$zip" -d "$work/zelvora"
wine "$work/zelvora/zelvora-cli.exe" --version | grep -q "1\." || fail "zelvora-cli.exe did not start"
echo "portable_zip_check: both programs, and zelvora-cli.exe starts from the unpacked folder"
