#!/usr/bin/env bash
# The main window stays where it was: five starts and closes on a real X display with a window
# manager (Xvfb + openbox) leave the saved position and the window's place unchanged, and a
# position from a larger monitor opens on the screen. Argument: the stage folder holding tavlin.
# Skips itself (status 77) where Xvfb, openbox or xdotool is missing.
# TAVLIN_TEST_DISPLAY=N uses display :N instead of letting Xvfb pick a free one.
set -u
stage=${1:?usage: window_position.sh STAGE_DIR}
program="$stage/tavlin"
for tool in Xvfb openbox xdotool xwininfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed; the window position needs a real display with a window manager"
        exit 77
    fi
done
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

source "$(dirname "$0")/../support/x_display.sh"
start_x_display "${TAVLIN_TEST_DISPLAY:-}" 1280x800x24 "$work"
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "SKIP: Xvfb did not start"; exit 77; }

folder="$work/program"
mkdir -p "$folder"
cp "$stage/normy.bin" "$folder/"
write_settings() { # LEFT TOP
    printf '[Window sizes]\r\nNormal size=1\r\nWidth=720\r\nHeight=600\r\nLeft=%s\r\nTop=%s\r\n' "$1" "$2" \
        >"$folder/tavlin.ini"
}
setting() { sed -n "s/^$1=\([-0-9]*\).*/\1/p" "$folder/tavlin.ini"; }

# Starts the program, waits for its window to settle, prints the client area's absolute x y,
# then closes it through the window manager as a user would.
start_and_close() {
    "$stage/tavlin" --dir "$folder" >"$work/log" 2>&1 &
    local pid=$! window="" place="" previous=""
    for _ in $(seq 200); do
        window=$(xdotool search --onlyvisible --pid "$pid" --name "Posuzování" 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        sleep 0.05
    done
    [ -n "$window" ] || { fail "no window ($(cat "$work/log"))"; kill "$pid"; return; }
    # The place is restored after the first paint, just before the splash shows.
    for _ in $(seq 200); do
        xdotool search --onlyvisible --pid "$pid" --name "O programu" >/dev/null 2>&1 && break
        sleep 0.05
    done
    # The window manager moves it in its own time: the place counts once it held for half a second.
    local steady=0
    for _ in $(seq 100); do
        sleep 0.1
        place=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
        if [ "$place" = "$previous" ]; then steady=$((steady + 1)); else steady=0; fi
        [ "$steady" -ge 5 ] && break
        previous=$place
    done
    echo "$place"
    # The start-up splash may hold the focus: Alt+F4 then closes it first.
    for _ in 1 2 3 4 5; do
        xdotool windowactivate --sync "$window" >/dev/null 2>&1
        xdotool key --clearmodifiers alt+F4
        for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -0 "$pid" 2>/dev/null || break
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "the program did not end on Alt+F4"
        kill "$pid"
    fi
    wait "$pid" 2>/dev/null
}

write_settings 200 150
first=""
for cycle in 1 2 3 4 5; do
    place=$(start_and_close)
    [ -n "$first" ] || first=$place
    [ "$place" = "$first" ] || fail "cycle $cycle: the window is at $place, it was at $first"
    [ "$(setting Left) $(setting Top)" = "200 150" ] ||
        fail "cycle $cycle: saved position $(setting Left) $(setting Top), expected 200 150"
    [ "$(setting Width) $(setting Height)" = "720 600" ] ||
        fail "cycle $cycle: saved size $(setting Width) $(setting Height), expected 720 600"
done

# A position from a larger monitor: the window opens wholly on this 1280x800 screen.
write_settings 2500 1400
place=$(start_and_close)
read -r x y <<<"$place"
if [ -z "${x:-}" ] || [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + 720)) -gt 1280 ] || [ $((y + 600)) -gt 800 ]; then
    fail "a position off the screen opened at '$place'"
fi

[ "$failures" -eq 0 ] && echo "the window stayed at $first through five starts"
exit $((failures > 0))
