#!/usr/bin/env bash
# Builds the Debian packages with scripts/package, lints them, checks their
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
if ! DEB_BUILD_OPTIONS="noddebs ${DEB_BUILD_OPTIONS:-}" "$source/scripts/package" "$output" >"$output/build.log" 2>&1; then
  tail -40 "$output/build.log"
  exit 1
fi
cli_deb=$(ls "$output"/zelvora-cli_*.deb)
gui_deb=$(ls "$output"/zelvora_*.deb)

# The changes file names the source package and both binary packages; all
# are to stay free of lintian errors and warnings.
lintian --fail-on error,warning --display-info "$output"/zelvora_*.changes

# The names in a control field of a package, one a line, without versions.
field_names() { dpkg-deb -f "$1" "$2" | tr ',' '\n' | sed 's/^ *//; s/ .*//'; }
has_field_name() { field_names "$1" "$2" | grep -qxF "$3" || { echo "$1: $2 lacks $3"; exit 1; }; }
for library in libc6 libstdc++6 libacl1 libattr1; do
  has_field_name "$cli_deb" Depends "$library"
done
# A server's zelvora-cli pulls no window library.
if field_names "$cli_deb" Depends | grep -E '^lib(qt|jpeg)'; then
  echo "zelvora-cli depends on a window library"; exit 1
fi
for library in zelvora-cli libc6 libstdc++6 libjpeg62-turbo libqt6core6 libqt6gui6 libqt6widgets6; do
  has_field_name "$gui_deb" Depends "$library"
done
dpkg-deb -f "$gui_deb" Depends | grep -qF "zelvora-cli (= $(dpkg-deb -f "$cli_deb" Version))" ||
  { echo "zelvora does not depend on its own version of zelvora-cli"; exit 1; }
for package in fonts-wine fonts-comic-neue qt6-translations-l10n; do
  has_field_name "$gui_deb" Recommends "$package"
done

# Each package holds exactly its share of the installed files: zelvora-cli
# the program and its manuals, zelvora the rest.
package_files() { dpkg-deb -c "$1" | awk '{print $6}' | grep -v '/$' | sed 's#^\./usr/##' | sort; }
expected_files() {
  local package=$1
  shift
  sed 's#\.1$#.1.gz#' "$here/installed_files.txt" | grep "$@"
  printf '%s\n' "share/doc/$package/changelog.Debian.gz" "share/doc/$package/changelog.gz" \
    "share/doc/$package/copyright" "share/lintian/overrides/$package"
}
diff -u <(expected_files zelvora-cli -e zelvora-cli | sort) <(package_files "$cli_deb")
diff -u <(expected_files zelvora -v -e zelvora-cli | sort) <(package_files "$gui_deb")

root=$work/root
dpkg-deb -x "$cli_deb" "$root"
dpkg-deb -x "$gui_deb" "$root"
appstreamcli validate-tree --no-net "$root"

version=$(dpkg-deb -f "$cli_deb" Version)
[ "$("$root/usr/bin/zelvora-cli" --version)" = "zelvora-cli ${version%-*}" ] ||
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
