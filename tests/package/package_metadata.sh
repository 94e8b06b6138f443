#!/usr/bin/env bash
# The menu entry and the software-centre data pass the desktop's validators, and the manual page
# renders without a warning and names every option --help lists. A check whose tool is missing is
# left out; with none of the tools the test skips itself (status 77).
set -u
program=${1:?usage: package_metadata.sh PROGRAM DESKTOP_FILE METAINFO MAN_PAGE}
desktop=$2 metainfo=$3 manpage=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 checked=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
missing() { echo "NOTE: $1 is not installed; $2 is not checked"; }

if command -v desktop-file-validate >/dev/null; then
    checked=$((checked + 1))
    # Hints are advice; warnings and errors fail.
    desktop-file-validate "$desktop" >"$work/desktop" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop")"
    grep -v ': hint: ' "$work/desktop" | grep -q . && fail "desktop-file-validate: $(cat "$work/desktop")"
else
    missing desktop-file-validate "the menu entry"
fi

if command -v appstreamcli >/dev/null; then
    checked=$((checked + 1))
    appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream" 2>&1 ||
        fail "appstreamcli validate: $(cat "$work/appstream")"
    # The entry named as launchable is the one installed.
    grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $(basename "$desktop")"
else
    missing appstreamcli "the software-centre data"
fi

if command -v man >/dev/null && command -v groff >/dev/null; then
    checked=$((checked + 1))
    MANWIDTH=100 LANG=C.UTF-8 man --warnings -l "$manpage" >"$work/man" 2>"$work/man.err" ||
        fail "man -l: $(cat "$work/man.err")"
    [ -s "$work/man.err" ] && fail "man page warnings: $(cat "$work/man.err")"
    grep -q "tavlin - posuzování růstu dětí" "$work/man" || fail "the man page has no name line"
    # Every option and its value placeholder, as --help prints them.
    env -u DISPLAY -u QT_QPA_PLATFORM "$program" --help >"$work/help" || fail "tavlin --help failed"
    options=0
    while IFS= read -r option; do
        options=$((options + 1))
        grep -qF -- "$option" "$work/man" || fail "the man page lacks '$option'"
    done < <(grep -E '^  -' "$work/help" | awk -F '  +' '{print $2}')
    [ "$options" -ge 10 ] || fail "--help listed only $options options"
else
    missing "man or groff" "the manual page"
fi

if [ "$checked" -eq 0 ]; then
    echo "SKIP: none of desktop-file-validate, appstreamcli, man is installed"
    exit 77
fi
[ "$failures" -eq 0 ] && echo "the menu entry, the metainfo and the manual page are valid"
exit $((failures > 0))
