#!/usr/bin/env bash
# Start-up time: from launching tavlin to its main window mapped on a real X display with a window
# manager (Xvfb + openbox), polled with xdotool; also the resident memory once the window is up.
# usage: benchmarks/startup.sh [-n REPEAT] [PROGRAM...]   (default: 10 runs of build/stage/tavlin)
# Several programs (say a build before and after a change) run in turn, so a busy machine slows
# them alike; each needs its norm files and the ".tvk" tables beside it, as the stage folder has.
# A bare Qt window (build/benchmarks/bare_window, or $TAVLIN_BARE_WINDOW) runs in turn with them
# as the yardstick: each program's median is also given as a multiple of the bare window's.
# TAVLIN_BENCH_DISPLAY=N uses display :N instead of letting Xvfb pick a free one.
set -euo pipefail
repeat=10
if [ "${1:-}" = "-n" ]; then
    repeat=$2
    shift 2
fi
programs=()
for program in "${@:-build/stage/tavlin}"; do programs+=("$(realpath "$program")"); done
bare=${TAVLIN_BARE_WINDOW:-$(dirname "${programs[0]}")/../benchmarks/bare_window}
[ -x "$bare" ] || { echo "startup.sh needs the bare window $bare (built with the benchmarks)" >&2; exit 2; }
programs+=("$(realpath "$bare")")
bare_index=$((${#programs[@]} - 1))
for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "startup.sh needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../tests/support/x_display.sh"
start_x_display "${TAVLIN_BENCH_DISPLAY:-}" 1600x1000x24 "$work"

now_ms() { date +%s%3N; }

# Milliseconds from the launch to the mapped main window, and the processor time used by then
# (less disturbed by other load); the resident memory once loaded goes to $work/rss.
start_once() { # PROGRAM FOLDER
    local start pid window=""
    start=$(now_ms)
    "$1" --dir "$2" >/dev/null 2>&1 &
    pid=$!
    until [ -n "$window" ]; do
        window=$(xdotool search --onlyvisible --pid "$pid" --name "Posuzování" 2>/dev/null | head -n1 || true)
        kill -0 "$pid" 2>/dev/null || { echo "$1 ended before its window showed" >&2; exit 1; }
    done
    local elapsed=$(($(now_ms) - start)) cpu
    # Every thread's time on a processor, in nanoseconds (the clock ticks of /proc/PID/stat are
    # 10 ms, too coarse for a start of a few tens of milliseconds).
    cpu=$(cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {printf "%d", sum / 1000000}')
    echo "$elapsed $cpu"
    sleep 0.5  # the start-up load after the first paint
    awk '/VmRSS/ {print $2}' "/proc/$pid/status" >"$work/rss"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

declare -A times cpus
for run in $(seq "$repeat"); do
    for i in "${!programs[@]}"; do
        program=${programs[$i]}
        # A program folder of its own, with the staged norms and breastfed tables.
        folder="$work/program$i"
        if [ ! -d "$folder" ]; then
            mkdir -p "$folder"
            [ "$i" -eq "$bare_index" ] || cp "$(dirname "$program")"/*.bin "$(dirname "$program")"/*.tvk "$folder/"
        fi
        start_once "$program" "$folder" >"$work/result"
        read -r elapsed cpu <"$work/result"
        times[$i]="${times[$i]:-} $elapsed"
        cpus[$i]="${cpus[$i]:-} $cpu"
        printf '%s run %2d: %4d ms to the window (%3d ms processor), %6d kB resident\n' \
            "$program" "$run" "$elapsed" "$cpu" "$(cat "$work/rss")"
    done
done
median() { printf '%s\n' $1 | sort -n | sed -n "$(($2 / 2 + 1))p"; }
bare_time=$(median "${times[$bare_index]}" "$repeat")
bare_cpu=$(median "${cpus[$bare_index]}" "$repeat")
for i in "${!programs[@]}"; do
    sorted=($(printf '%s\n' ${times[$i]} | sort -n))
    cpu=$(median "${cpus[$i]}" "$repeat")
    echo "${programs[$i]}: median ${sorted[$((repeat / 2))]} ms, best ${sorted[0]} ms," \
        "worst ${sorted[$((repeat - 1))]} ms over $repeat runs; processor time median $cpu ms"
    [ "$i" -eq "$bare_index" ] ||
        awk -v t="${sorted[$((repeat / 2))]}" -v b="$bare_time" -v c="$cpu" -v bc="$bare_cpu" 'BEGIN {
            printf "    %.2fx the bare window to the window, %.2fx its processor time\n", t / b, (bc > 0 ? c / bc : 0) }'
done
