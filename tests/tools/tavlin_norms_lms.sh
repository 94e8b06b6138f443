#!/usr/bin/env bash
# build/show/zscore/normal/quantile of tavlin-norms through the real binary.
# Argument: the stage folder holding tavlin-norms and normy.bin.
set -u
stage=${1:?usage: tavlin_norms_lms.sh STAGE_DIR}
tool="$stage/tavlin-norms"
norms="$stage/normy.bin"
source_dir=${TAVLIN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
lms="$source_dir/data/reference/lms"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect() { # expect WHAT EXPECTED COMMAND...
    local what=$1 expected=$2 got
    shift 2
    got=$("$@") || fail "$what: exit code $?"
    [ "$got" = "$expected" ] || fail "$what: got '$got', expected '$expected'"
}

# The staged file is 46,352 bytes and holds every graph for both sexes.
[ "$(stat -c %s "$norms")" -eq 46352 ] || fail "staged normy.bin has $(stat -c %s "$norms") bytes"
"$tool" show "$norms" >"$work/show" || fail "show: exit code"
[ "$(grep -c absent "$work/show")" -eq 0 ] || fail "show reports absent graphs: $(cat "$work/show")"
grep -Eq '^  3 WeightForHeight +45 \.\. 120 cm' "$work/show" || fail "show, weight for height range: $(cat "$work/show")"
grep -Eq '^  0 HeightForAge +0 \.\. 18 y' "$work/show" || fail "show, height range: $(cat "$work/show")"

# Boys' height at 1.0 y (CSV row 1.0,1,75.74885,0.0313725), VALUE = M as stored: Z 0, P 50.
expect "zscore at the median" "1 75.748847961425781 0.031372498720884323 0 50" \
    "$tool" zscore "$norms" 0 0 1.0 75.748847961425781
# Weight for height above the last height holds the 120 cm point.
at120=$("$tool" zscore "$norms" 1 3 120 20 | cut -d' ' -f1-3)
at150=$("$tool" zscore "$norms" 1 3 150 20 | cut -d' ' -f1-3)
[ -n "$at120" ] && [ "$at120" = "$at150" ] || fail "weight for height above 120 cm: '$at150' vs '$at120'"

expect "normal 0" "0.5" "$tool" normal 0
expect "normal 1" "0.84134474606854304" "$tool" normal 1
expect "normal -1.96" "0.024997895148220317" "$tool" normal -1.96
expect "quantile 0.5" "-1.179871535410423e-05" "$tool" quantile 0.5
expect "quantile 0.97" "1.8808028232403735" "$tool" quantile 0.97
"$tool" quantile 0 2>/dev/null && fail "quantile 0 accepted"
"$tool" zscore "$norms" 2 0 1.0 75 2>/dev/null && fail "sex 2 accepted"

# Rebuilding from the reference CSVs gives the staged file byte for byte.
"$tool" build "$lms" "$work/rebuilt.bin" || fail "build from $lms"
cmp -s "$work/rebuilt.bin" "$norms" || fail "rebuilt normy.bin differs from the staged one"

# A missing table: zero records and its availability bit clear.
cp -r "$lms" "$work/partial"
rm "$work/partial/5-AbdomenForAge-girls.csv"
"$tool" build "$work/partial" "$work/partial.bin" || fail "build without one table"
"$tool" show "$work/partial.bin" | sed -n '/^girls/,$p' | grep -Eq '^  5 AbdomenForAge +absent' ||
    fail "absent table not reported: $("$tool" show "$work/partial.bin")"
[ "$(od -An -tx1 -N2 "$work/partial.bin" | tr -d ' ')" = "ffdf" ] || fail "availability bytes of the partial file"

# Malformed tables: non-zero exit, a message naming file and line, no output file, an old
# output left as it was.
make_bad() { # make_bad NAME FILE SED-SCRIPT
    rm -rf "$work/$1"
    cp -r "$lms" "$work/$1"
    sed -i "$3" "$work/$1/$2"
}
make_bad word 2-BmiForAge-girls.csv '50s/.*/4.8,abc,16,0.08/'
make_bad zero_m 1-WeightForAge-boys.csv '12s/.*/1.0,0.2,0,0.1/'
make_bad zero_l 4-HeadForAge-girls.csv '7s/.*/0.5,0,44,0.03/'
make_bad short 7-ArmForAge-boys.csv '182d'
make_bad gap 3-WeightForHeight-boys.csv '100s/.*/0,0,0,0/'
declare -A bad_file=([word]=2-BmiForAge-girls.csv [zero_m]=1-WeightForAge-boys.csv
    [zero_l]=4-HeadForAge-girls.csv [short]=7-ArmForAge-boys.csv [gap]=3-WeightForHeight-boys.csv)
declare -A bad_line=([word]=50 [zero_m]=12 [zero_l]=7 [short]=181 [gap]=101)
for bad in word zero_m zero_l short gap; do
    out="$work/$bad.bin"
    if "$tool" build "$work/$bad" "$out" 2>"$work/stderr"; then fail "$bad: built"; fi
    [ -e "$out" ] && fail "$bad: left an output file"
    grep -q "${bad_file[$bad]}, řádek ${bad_line[$bad]}" "$work/stderr" || fail "$bad message: $(cat "$work/stderr")"
    ls "$work" | grep -q "^$bad\.bin" && fail "$bad: left a temporary file"
done
printf 'keep' >"$work/old.bin"
"$tool" build "$work/word" "$work/old.bin" 2>/dev/null && fail "malformed tables built over an old file"
[ "$(cat "$work/old.bin")" = keep ] || fail "old output changed by a failed build"

[ "$failures" -eq 0 ] && echo "all norm tool checks passed"
exit "$failures"
