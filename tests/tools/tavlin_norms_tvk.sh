#!/usr/bin/env bash
# seal/open of tavlin-norms through the real binary. Argument: the stage folder holding it.
set -u
stage=${1:?usage: tavlin_norms_tvk.sh STAGE_DIR}
tool="$stage/tavlin-norms"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Values exact in binary, so %.17g prints them as written.
printf 'x,p3,p50\r\n0,2500.5,3200.25\r\n0.5,-1e3,4096\r\n' >"$work/table.csv"
expected=$'0;2500.5;3200.25;0;0;0;0;0\n0.5;-1000;4096;0;0;0;0;0'

for mode in default custom; do
    if [ "$mode" = default ]; then set --; else set -- --passphrase "Žluťoučký kůň"; fi
    rm -f "$work/out.tvk"
    "$tool" seal "$@" "$work/table.csv" "$work/out.tvk" || fail "seal ($mode phrase)"
    got=$("$tool" open "$@" "$work/out.tvk") || fail "open ($mode phrase)"
    [ "$got" = "$expected" ] || fail "round trip ($mode phrase): got '$got'"
    # Two lines, each ended by CR LF.
    [ "$(tr -cd '\r' <"$work/out.tvk" | wc -c)" -eq 2 ] || fail "lines not ended by CR LF"
done

# Wrong pass phrase: non-zero exit and a message naming the file.
"$tool" seal --passphrase "správné heslo" "$work/table.csv" "$work/out.tvk" || fail "seal for wrong-phrase test"
if "$tool" open --passphrase "jiné heslo" "$work/out.tvk" >"$work/stdout" 2>"$work/stderr"; then
    fail "open with a wrong pass phrase succeeded"
fi
grep -q 'out.tvk' "$work/stderr" || fail "wrong pass phrase message: $(cat "$work/stderr")"

# Malformed CSV: non-zero exit, a message with file and line, no output file, an old output untouched.
printf 'x,p3\n1,2\n3,abc\n' >"$work/bad.csv"
printf 'x,p3\n1,2\n\n3,4\n' >"$work/blank.csv"
printf '1,2,3,4,5,6,7,8,9\n' >"$work/wide.csv"
for bad in bad blank wide; do
    rm -f "$work/bad.tvk"
    if "$tool" seal "$work/$bad.csv" "$work/bad.tvk" 2>"$work/stderr"; then fail "$bad.csv sealed"; fi
    [ -e "$work/bad.tvk" ] && fail "$bad.csv left an output file"
    grep -q "$bad.csv" "$work/stderr" || fail "$bad.csv message: $(cat "$work/stderr")"
done
grep -q 'řádek 3' <("$tool" seal "$work/bad.csv" "$work/bad.tvk" 2>&1) || fail "bad.csv message lacks the line"
printf 'keep\r\n' >"$work/old.tvk"
"$tool" seal "$work/bad.csv" "$work/old.tvk" 2>/dev/null && fail "bad.csv sealed over an old file"
[ "$(cat "$work/old.tvk")" = $'keep\r' ] || fail "old output changed by a failed seal"

# The staged files open with the default phrase.
if [ -e "$stage/weight for age 1.tvk" ]; then
    first=$("$tool" open "$stage/weight for age 1.tvk" | head -n 1)
    case "$first" in 0\;2507.3*) ;; *) fail "staged boys' weight for age starts '$first'" ;; esac
fi

[ "$failures" -eq 0 ] && echo "all seal/open checks passed"
exit "$failures"
