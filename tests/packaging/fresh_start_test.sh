#!/usr/bin/env bash
# A newcomer's first command on a fresh Debian 12 system: in a minimal chroot
# made by mmdebstrap, a copy of the source tree runs `bash scripts/start`.
# It must install the window's packages and no package that only the tests
# or the Windows build need, build zelvora and no test, and open the main
# window (on Qt's offscreen platform, where it stays up until it is ended).
# Prints how long the window took to open. Exits 77 (skipped) with a message
# where no chroot can be made.
#   fresh_start_test.sh SOURCE OUTPUT
set -euo pipefail
source=$1 output=$2
skip() { echo "skipped: $*"; exit 77; }

command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed"
[ "$(id -u)" -eq 0 ] || skip "making a chroot needs root"

rm -rf "$output"
mkdir -p "$output/zelvora"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    tar -C "$source" --null --files-from=- --ignore-failed-read -cf - |
    tar -C "$output/zelvora" -xf -
else
  tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$output/zelvora" -xf -
fi

# scripts/start ends by becoming zelvora: the time to that moment is what a
# newcomer waits for the window; the window must then stay up until ended.
cat >"$output/start.sh" <<'SCRIPT'
set -u
cd /zelvora
dpkg-query -W -f='${Package}\n' | sort >/before.txt
started=$(date +%s.%N)
QT_QPA_PLATFORM=offscreen bash scripts/start >/start.log 2>&1 &
start=$!
while kill -0 "$start" 2>/dev/null && [ "$(cat "/proc/$start/comm" 2>/dev/null)" != zelvora ]; do
  sleep 0.1
done
opened=$(date +%s.%N)
sleep 5
if kill "$start" 2>/dev/null; then echo "window stayed open" >>/start.log; fi
wait "$start"
printf "seconds %.1f\n" "$(echo "$opened - $started" | bc)" >>/start.log
dpkg-query -W -f='${Package}\n' | sort >/after.txt
ls -R build >/build-tree.txt 2>&1 || true
SCRIPT

made=$output/chroot-made
log=$output/chroot.log
status=0
mmdebstrap --variant=minbase --mode=root --include=bc \
  --customize-hook="touch '$made'" \
  --customize-hook="copy-in '$output/zelvora' '$output/start.sh' /" \
  --customize-hook='chroot "$1" bash /start.sh' \
  --customize-hook="copy-out /start.log /before.txt /after.txt /build-tree.txt '$output'" \
  bookworm /dev/null >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  [ -e "$made" ] || { tail -5 "$log"; skip "no Debian 12 chroot could be made (mmdebstrap status $status)"; }
  tail -40 "$log"
  exit 1
fi

fail() { echo "$*"; cat "$output/start.log"; exit 1; }
grep -qx "window stayed open" "$output/start.log" || fail "the window did not stay open"
comm -13 "$output/before.txt" "$output/after.txt" >"$output/installed.txt"
# Packages of the tests, the Windows build and the package checks stay out.
for package in wine nsis g++-mingw-w64-i686-posix lintian xvfb openbox strace \
  libgtest-dev libfuse3-dev xfsprogs btrfs-progs clang; do
  if grep -qx "$package" "$output/installed.txt"; then fail "scripts/start installed $package"; fi
done
if grep -q "_test\|tests:" "$output/build-tree.txt"; then fail "scripts/start built tests"; fi
grep -qx "zelvora" "$output/build-tree.txt" || fail "no zelvora was built"
echo "scripts/start installed $(wc -l <"$output/installed.txt") packages and opened the window" \
  "in $(sed -n 's/^seconds //p' "$output/start.log") s"
