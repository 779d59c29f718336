#!/usr/bin/env bash
# Builds the Debian packages with scripts/package, lints them, checks its
# dependencies and files, and runs the unpacked programs: zelvora-cli on a
# small tree, the window on the offscreen platform.
#   deb_test.sh SOURCE OUTPUT
set -euo pipefail
source=$1 output=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$output"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The debug symbols package is left out: the test does not look at it.
if ! DEB_BUILD_OPTIONS=noddebs "$source/scripts/package" "$output" >"$output/build.log" 2>&1; then
  tail -40 "$output/build.log"
  exit 1
fi
deb=$(ls "$output"/zelvora_*.deb)

# The changes file names the source package and the binary package; both
# are to stay free of lintian errors and warnings.
lintian --fail-on error,warning --display-info "$output"/zelvora_*.changes

# The names in a control field, one a line, without their versions.
field_names() { dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/^ *//; s/ .*//'; }
for library in libc6 libstdc++6 libjpeg62-turbo libqt6core6 libqt6gui6 libqt6widgets6; do
  field_names Depends | grep -qxF "$library" || { echo "Depends lacks $library"; exit 1; }
done
for package in fonts-wine fonts-comic-neue qt6-translations-l10n; do
  field_names Recommends | grep -qxF "$package" || { echo "Recommends lacks $package"; exit 1; }
done

root=$work/root
dpkg-deb -x "$deb" "$root"
(
  sed 's#\.1$#.1.gz#' "$here/installed_files.txt"
  printf '%s\n' share/doc/zelvora/changelog.gz share/doc/zelvora/copyright
) | sort >"$work/expected"
(cd "$root" && find . ! -type d | sed 's#^\./usr/##' | sort) >"$work/files"
diff -u "$work/expected" "$work/files"
appstreamcli validate-tree --no-net "$root"

version=$(dpkg-deb -f "$deb" Version)
[ "$("$root/usr/bin/zelvora-cli" --version)" = "zelvora-cli $version" ] ||
  { echo "the package is $version, its zelvora-cli says otherwise"; exit 1; }
bash "$here/stamp_small_tree.sh" "$root/usr/bin/zelvora-cli"

# The window either stays up until it is ended or quits by itself; any other
# end (a missing library, a crash) fails.
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/zelvora" >"$work/gui.log" 2>&1 || status=$?
if [ "$status" -ne 124 ] && [ "$status" -ne 0 ]; then
  echo "zelvora ended with status $status:"
  cat "$work/gui.log"
  exit 1
fi
echo "zelvora ran on the offscreen platform (status $status)"
