#!/usr/bin/env bash
# Checks the Turkish catalog against the sources: every text that
# zelvora-cli marks for translation is translated (and not fuzzy), every such
# text is plain ASCII, as the Windows build looks them up by their bytes, and
# the catalog holds no text that nothing marks. The rows of the option table
# (cli/option_table.cpp) carry their own Turkish and mark none of theirs;
# tests/cli checks that each row has both.
#   check_catalog.sh SOURCE_DIR
set -euo pipefail
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xgettext --keyword=Tr --keyword=TrLater --from-code=UTF-8 --language=C++ \
  -o "$work/zelvora-cli.pot" "$top"/cli/*.cpp
failed=0
msgcmp "$top/po/tr.po" "$work/zelvora-cli.pot" || failed=1
msgfmt --check -o /dev/null "$top/po/tr.po" || failed=1
msgmerge --quiet --no-fuzzy-matching -o "$work/merged.po" "$top/po/tr.po" "$work/zelvora-cli.pot"
if [ -n "$(msgattrib --only-obsolete "$work/merged.po")" ]; then
  echo "po/tr.po translates texts that zelvora-cli no longer marks:"
  msgattrib --only-obsolete --clear-obsolete "$work/merged.po" | grep '^msgid' | grep -v '^msgid ""$'
  failed=1
fi
if msgcat --no-wrap "$work/zelvora-cli.pot" | grep '^msgid' | LC_ALL=C grep -q '[^ -~]'; then
  echo "a text marked for translation is not plain ASCII"
  failed=1
fi
[ $failed = 0 ] && echo "po/tr.po translates every text of zelvora-cli"
exit $failed
