#!/usr/bin/env bash
# tavlin --help and --version answer without any display; a wrong command line is refused with a
# message and a non-zero status instead of opening a window. Argument: the stage folder.
set -u
stage=${1:?usage: tavlin_command_line.sh STAGE_DIR}
program="$stage/tavlin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# A program folder of its own, with the staged references: a run holds its folder's lock, so runs
# in the stage folder itself would refuse each other.
program_dir="$work/program"
mkdir -p "$program_dir" && cp "$stage"/normy*.bin "$stage"/*.tvk "$program_dir/" || { echo "FAIL: no staged references" >&2; exit 1; }

# No display of any kind: whatever needs one fails, and a window would wait forever.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 "$program" "$@" >"$work/out" 2>"$work/err"; }

run --help; rc=$?
[ "$rc" -eq 0 ] || fail "--help: exit code $rc ($(cat "$work/err"))"
for option in --dir --png --select --reference --chart --size --help --version; do
    grep -q -- "^  $option" "$work/out" || fail "--help does not list $option"
done
grep -q "Použití: tavlin" "$work/out" || fail "--help: no usage line"

# -h and -v answer as --help and --version do.
cp "$work/out" "$work/help"
run -h; rc=$?
[ "$rc" -eq 0 ] && cmp -s "$work/out" "$work/help" || fail "-h: exit code $rc, or not the help"

run --version; rc=$?
[ "$rc" -eq 0 ] || fail "--version: exit code $rc"
grep -Eq '^Tavlin [0-9]+\.[0-9]+' "$work/out" || fail "--version printed: $(cat "$work/out")"
cp "$work/out" "$work/version"
run -v; rc=$?
[ "$rc" -eq 0 ] && cmp -s "$work/out" "$work/version" || fail "-v: exit code $rc, or not the version"

# refused ARGUMENTS... EXPECTED_TEXT: non-zero status, the fault on stderr, nothing on stdout.
refused() {
    local expected=${*: -1}
    run "${@:1:$#-1}"; rc=$?
    [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "$*: exit code $rc"
    grep -qF -- "$expected" "$work/err" || fail "$*: stderr lacks '$expected': $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$*: wrote to stdout"
}
refused --bogus "neznámá volba „--bogus“"
refused --dir "volbě --dir chybí hodnota"
refused --dir --png x.png "volbě --dir chybí hodnota"
refused --png out.png --chart "volbě --chart chybí hodnota"
refused stray "nečekaný argument „stray“"
refused --dir "$work" -x "neznámá volba „-x“"

# A normal run by a user whose session gave no runtime folder (su, cron) prints nothing of Qt's.
mkdir -p "$work/tmp"
env -u XDG_RUNTIME_DIR TMPDIR="$work/tmp" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 \
    "$program" --dir "$program_dir" --reference 0 --chart 0 --png "$work/reference.png" >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -eq 0 ] || fail "chart without XDG_RUNTIME_DIR: exit code $rc ($(cat "$work/err"))"
[ ! -s "$work/err" ] || fail "chart without XDG_RUNTIME_DIR printed: $(cat "$work/err")"
[ -s "$work/reference.png" ] || fail "chart without XDG_RUNTIME_DIR: no picture"

# The system's reason inside a Czech message is Czech too.
LC_ALL=C refused --dir "$program_dir" --reference 0 --chart 0 --png "$work/missing/reference.png" "neexistuje"
grep -q "No such file" "$work/err" && fail "English system text: $(cat "$work/err")"
LC_ALL=C refused --evaluate "$work/missing.csv" --output "$work/out.csv" "neexistuje"
grep -q "No such file" "$work/err" && fail "English system text: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "all command-line checks passed"
exit $((failures > 0))
