#!/usr/bin/env bash
# One owner of a program folder at a time: a reading command shares the folder with other readers,
# says plainly that it is in use while a window (an exclusive holder) has it, and settles a pending
# journal before it reads. Argument: the stage folder.
set -u
stage=${1:?usage: tavlin_folder_lock.sh STAGE_DIR}
program="$stage/tavlin"
command -v flock >/dev/null || { echo "no flock(1): skipped"; exit 77; }
work=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
data="$work/data"
mkdir -p "$data"
printf '[Basic]\r\nLines=1\r\n' >"$data/tavlin.ini"
cp "$stage/normy.bin" "$data/" || { echo "no staged norm file"; exit 1; }

run() { QT_QPA_PLATFORM=offscreen timeout 300 "$program" --dir "$data" "$@" >"$work/out" 2>"$work/err"; }
picture() { run --reference 0 --chart 0 --png "$work/chart.png"; }
export_db() { run --export "$work/children.xlsx"; }

# hold MODE: another process holds the folder (-x as the window does, -s as a reader does).
hold() {
    # The lock goes with the descriptor: the process killed on release is the one that holds it.
    # It holds until released, however long the commands beside it take on a loaded machine.
    (exec 9<"$data" && flock "$1" 9 && exec sleep 3600) &
    holder=$!
    local limit=$((SECONDS + 120))
    while [ "$SECONDS" -lt "$limit" ]; do flock -n -x "$data" true 2>/dev/null || return 0; sleep 0.05; done
    fail "the holder did not take the folder"
}
release() { kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; holder=; }

picture; rc=$?
[ "$rc" -eq 0 ] || fail "free folder: exit $rc ($(cat "$work/err"))"

hold -x
for command in picture export_db; do
    $command; rc=$?
    [ "$rc" -eq 1 ] || fail "$command beside a window: exit $rc"
    grep -qF "právě používá jiné spuštění programu" "$work/err" || fail "$command: no message: $(cat "$work/err")"
done
release

hold -s
picture; rc=$?
[ "$rc" -eq 0 ] || fail "beside another reader: exit $rc ($(cat "$work/err"))"
release

# A journal that is not the folder's own is set aside before reading, and the reader says so.
printf 'tavlin-journal 2 redo\nR 0 -1 - 3 %s ../x\n' "$(printf abc | sha1sum | cut -c1-40)" >"$data/tavlin.jnl"
picture; rc=$?
[ "$rc" -eq 0 ] || fail "with a foreign journal: exit $rc ($(cat "$work/err"))"
grep -qF "tavlin.jnl.odlozeno-" "$work/err" || fail "the journal set aside was not reported: $(cat "$work/err")"
[ ! -e "$data/tavlin.jnl" ] || fail "the foreign journal is still in place"

[ "$failures" -eq 0 ] && echo "all folder-lock checks passed"
exit $((failures > 0))
