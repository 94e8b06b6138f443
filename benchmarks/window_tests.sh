#!/usr/bin/env bash
# Wall time of the window test binaries (offscreen, C locale): the median of REPEAT runs of each,
# and their sum.
# usage: benchmarks/window_tests.sh [-n REPEAT] [BUILD_DIR...] [-- TEST...]
#   (default: 5 runs of every tests/Test* binary of build)
# Several build folders (say before and after a change) run in turn, so a busy machine slows them
# alike; each needs its stage folder beside its tests. A test that fails is reported and its run
# still counts, so compare only folders whose tests pass.
set -euo pipefail
repeat=5
if [ "${1:-}" = "-n" ]; then
    repeat=$2
    shift 2
fi
builds=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    builds+=("$(realpath "$1")")
    shift
done
[ "${1:-}" = "--" ] && shift
[ ${#builds[@]} -gt 0 ] || builds=("$(realpath build)")
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
    for binary in "${builds[0]}"/tests/Test*; do
        [ -x "$binary" ] && [ -f "$binary" ] && tests+=("$(basename "$binary")")
    done
fi
# The sources a build was configured from (some tests read them), else this script's tree.
source_of() {
    local dir
    dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null || true)
    echo "${dir:-$(realpath "$(dirname "$0")/..")}"
}

now_ms() { date +%s%3N; }

declare -A times
for _ in $(seq "$repeat"); do
    for build in "${builds[@]}"; do
        source_dir=$(source_of "$build")
        for test in "${tests[@]}"; do
            [ -x "$build/tests/$test" ] || continue
            start=$(now_ms)
            LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen TAVLIN_SOURCE_DIR="$source_dir" \
                TAVLIN_STAGE_DIR="$build/stage" "$build/tests/$test" >/dev/null 2>&1 ||
                echo "$build: $test failed" >&2
            times[$build/$test]+="$(($(now_ms) - start)) "
        done
    done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for build in "${builds[@]}"; do
    echo "$build"
    total=0
    for test in "${tests[@]}"; do
        [ -n "${times[$build/$test]:-}" ] || continue
        ms=$(echo "${times[$build/$test]}" | median)
        printf '  %-24s %6d ms\n' "$test" "$ms"
        total=$((total + ms))
    done
    printf '  %-24s %6d ms\n' "total" "$total"
done
