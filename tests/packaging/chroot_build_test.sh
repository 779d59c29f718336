#!/usr/bin/env bash
# Builds the source package in a clean Debian 12 chroot made by mmdebstrap
# from Debian's packages: the chroot starts with build-essential alone, gets
# the source package's Build-Depends and nothing else, and builds the binary
# packages as an unprivileged user, with their tests. Then autopkgtest runs
# the package's own test (debian/tests) against the zelvora-cli just built,
# installed in that chroot. A build dependency missing from debian/control
# fails here. Exits 77 (skipped) with a message where no chroot can be made:
# no mmdebstrap, no root, or no Debian mirror within reach.
#   chroot_build_test.sh SOURCE OUTPUT
set -euo pipefail
source=$1 output=$2
skip() { echo "skipped: $*"; exit 77; }

command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed"
[ "$(id -u)" -eq 0 ] || skip "making a chroot needs root"

rm -rf "$output"
mkdir -p "$output/source"
if ! PACKAGE_BUILD=source SKIP_INSTALL_DEPS=1 "$source/scripts/package" "$output/source" \
  >"$output/source.log" 2>&1; then
  tail -40 "$output/source.log"
  exit 1
fi
dsc=$(ls "$output"/source/zelvora_*.dsc)
version=$(sed -n 's/^Version: //p' "$dsc")

# What runs inside: the build as the unprivileged user, then the package's
# own test against the zelvora-cli just built.
cat >"$output/source/build.sh" <<SCRIPT
set -e
cd /build
dpkg-source -x $(basename "$dsc") src
cd src
DEB_BUILD_OPTIONS="parallel=2 noddebs" dpkg-buildpackage --build=binary --no-sign
SCRIPT
cat >"$output/source/autopkgtest.sh" <<SCRIPT
set -e
apt-get install -y -q autopkgtest
autopkgtest --output-dir /build/autopkgtest /build/zelvora-cli_${version}_*.deb /build/src -- null
SCRIPT
inputs=$(echo "$output"/source/zelvora_*.tar.* "$output"/source/*.sh "$dsc")

# Each hook runs on this machine with the chroot's folder as its first
# argument; mmdebstrap mounts /proc, /sys and /dev for the hooks and unmounts
# them afterwards, and throws the chroot away (the null format). The first
# hook marks that the chroot was made, which tells a failed build from a
# chroot that could not be made.
made=$output/chroot-made
log=$output/chroot.log
start=$SECONDS
status=0
mmdebstrap --variant=buildd --mode=root --aptopt='APT::Install-Recommends "false"' \
  --customize-hook="touch '$made'" \
  --customize-hook='mkdir "$1/build"' \
  --customize-hook="copy-in $inputs /build" \
  --customize-hook="chroot \"\$1\" apt-get build-dep -y -q /build/$(basename "$dsc")" \
  --customize-hook='chroot "$1" useradd --create-home builder' \
  --customize-hook='chroot "$1" chown -R builder /build' \
  --customize-hook='chroot "$1" runuser -u builder -- sh /build/build.sh' \
  --customize-hook='chroot "$1" sh /build/autopkgtest.sh' \
  bookworm /dev/null >"$log" 2>&1 || status=$?

if [ "$status" -ne 0 ]; then
  if [ ! -e "$made" ]; then
    tail -5 "$log"
    skip "no Debian 12 chroot could be made (mmdebstrap status $status)"
  fi
  tail -60 "$log"
  echo "the build in the clean chroot failed (mmdebstrap status $status)"
  exit 1
fi
grep -E "tests passed, |^stamping run|PASS" "$log"
echo "source package $version built in a clean Debian 12 chroot in $((SECONDS - start)) s"
