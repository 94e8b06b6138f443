#!/usr/bin/env bash
# An installed copy (cmake --install into a temporary prefix) run with --dir on a folder that
# holds only the children's files reads the references from the installation: the summary
# table, a print to PDF, a picture and the export all work, and nothing is added to the folder.
# Argument: the stage folder; the build folder is its parent.
set -u
stage=${1:?usage: tavlin_installed.sh STAGE_DIR}
build=$(cd "$stage/.." && pwd)
[ -f "$build/CMakeCache.txt" ] || { echo "no build folder above the stage: skipped"; exit 77; }
command -v cmake >/dev/null || { echo "no cmake: skipped"; exit 77; }
command -v python3 >/dev/null || { echo "no python3: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { echo "FAIL: cmake --install: $(tail -5 "$work/install.log")" >&2; exit 1; }
program="$work/prefix/bin/tavlin"
[ -x "$program" ] || { echo "FAIL: no installed program" >&2; exit 1; }
[ -f "$work/prefix/share/tavlin/normy.bin" ] || { echo "FAIL: no installed norms" >&2; exit 1; }

# A data folder of one boy with two measurements, written record by record.
data="$work/data"
mkdir -p "$data"
python3 "$(dirname "$0")/../support/child_files.py" "$data" 2 43924,110.5,18.2,51,0,0,0 44289,116.0,20.1,51,0,0,0
before=$(ls -A "$data")

# run WHAT OUTPUT MAGIC ARGUMENTS...: exit 0, no message, and the output begins with MAGIC.
run() {
    local what=$1 out=$2 magic=$3 rc
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 300 "$program" --dir "$data" "$@" \
        >"$work/stdout" 2>"$work/stderr"
    rc=$?
    [ "$rc" -eq 0 ] || { fail "$what: exit code $rc ($(cat "$work/stderr"))"; return; }
    [ ! -s "$work/stderr" ] || fail "$what printed: $(cat "$work/stderr")"
    [ "$(head -c ${#magic} "$out" 2>/dev/null)" = "$magic" ] || fail "$what: $out does not begin with $magic"
}
run "--table" "$work/table.rtf" '{\rtf' --select 0 --table "$work/table.rtf"
run "--print of a chart" "$work/chart.pdf" '%PDF' --select 0 --print 0 --pdf "$work/chart.pdf"
run "--print all" "$work/all.pdf" '%PDF' --select 0 --print all --pdf "$work/all.pdf"
run "--png" "$work/chart.png" $'\x89PNG' --select 0 --chart 0 --png "$work/chart.png"
run "--export" "$work/export.xlsx" 'PK' --export "$work/export.xlsx"
if command -v pdftotext >/dev/null; then
    pdftotext "$work/chart.pdf" - 2>/dev/null | grep -q "Jan" || fail "--print of a chart: the child's name is not printed"
fi
# The table is the same document the staged, portable copy writes from a folder with its norms.
cp -p "$data/peda.tvl" "$data/meda.tvl" "$work/" && mkdir -p "$work/portable" &&
    cp "$work/peda.tvl" "$work/meda.tvl" "$stage/normy.bin" "$work/portable/" &&
    cp "$stage"/*.tvk "$work/portable/" 2>/dev/null
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 300 "$stage/tavlin" --dir "$work/portable" \
    --select 0 --table "$work/portable.rtf" 2>"$work/stderr" || fail "staged --table: $(cat "$work/stderr")"
cmp -s "$work/table.rtf" "$work/portable.rtf" || fail "the installed copy's table differs from the staged one's"

[ "$(ls -A "$data")" = "$before" ] || fail "the data folder changed: $(ls -A "$data")"

[ "$failures" -eq 0 ] && echo "the installed copy works on a folder of data"
exit $((failures > 0))
