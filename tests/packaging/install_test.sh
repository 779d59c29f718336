#!/usr/bin/env bash
# cmake --install into a DESTDIR with a prefix of its own: exactly the
# expected files and nothing outside the prefix, a valid desktop entry,
# metainfo and man pages, icons of the sizes they are named after, one version
# everywhere, and a zelvora-cli that works from where it was installed.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/opt/zelvora
root=$work/root
installed=$root$prefix
id=example.zelvora.Zelvora

DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/install.log"
(cd "$root" && find . ! -type d | sed "s#^\./${prefix#/}/##" | sort) >"$work/files"
diff -u "$here/installed_files.txt" "$work/files"

desktop-file-validate "$installed/share/applications/$id.desktop"
appstreamcli validate --no-net "$installed/share/metainfo/$id.metainfo.xml"
grep -qx "Icon=$id" "$installed/share/applications/$id.desktop"
grep -qx "Exec=zelvora" "$installed/share/applications/$id.desktop"
for size in 32 64 128 256; do
  file "$installed/share/icons/hicolor/${size}x$size/apps/$id.png" |
    grep -q "PNG image data, $size x $size," || { echo "icon $size is not $size x $size"; exit 1; }
done
file "$installed/share/icons/hicolor/scalable/apps/$id.svg" | grep -q "SVG Scalable Vector Graphics"

bash "$here/check_man_pages.sh" "$installed/bin/zelvora-cli" \
  "$installed"/share/man/man1/*.1 "$installed"/share/man/tr/man1/*.1

version=$("$installed/bin/zelvora-cli" --version | sed -n 's/^zelvora-cli //p')
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
  "$installed/share/metainfo/$id.metainfo.xml" | head -1)
[ "$release" = "$version" ] || { echo "metainfo's release $release, program $version"; exit 1; }
for page in "$installed"/share/man/man1/*.1 "$installed"/share/man/tr/man1/*.1; do
  grep -q "^\.TH .* \"Zelvora $version\"" "$page" || { echo "$page is not of $version"; exit 1; }
done

bash "$here/stamp_small_tree.sh" "$installed/bin/zelvora-cli"
