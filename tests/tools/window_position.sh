#!/usr/bin/env bash
# The main window stays where it was: five starts and closes on a real X display with a window
# manager (Xvfb + openbox) leave the saved position and the window's place unchanged, and a
# position from a larger monitor opens on the screen. Argument: the stage folder holding tavlin.
# Skips itself (status 77) where Xvfb, openbox, xdotool, wmctrl or xwininfo/xprop is missing.
# TAVLIN_TEST_DISPLAY=N uses display :N instead of letting Xvfb pick a free one.
set -u
stage=${1:?usage: window_position.sh STAGE_DIR}
program="$stage/tavlin"
for tool in Xvfb openbox xdotool xwininfo xprop wmctrl; do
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
screen_width=1280
screen_height=800
start_x_display "${TAVLIN_TEST_DISPLAY:-}" "${screen_width}x${screen_height}x24" "$work"
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "SKIP: Xvfb did not start"; exit 77; }

folder="$work/program"
mkdir -p "$folder"
cp "$stage/normy.bin" "$folder/"
write_settings() { # LEFT TOP
    printf '[Window sizes]\r\nNormal size=1\r\nWidth=720\r\nHeight=600\r\nLeft=%s\r\nTop=%s\r\n' "$1" "$2" \
        >"$folder/tavlin.ini"
}
setting() { sed -n "s/^$1=\([-0-9]*\).*/\1/p" "$folder/tavlin.ini"; }

# The window's frame on the screen, "x y width height", from its client area and the borders the
# window manager gives it (_NET_FRAME_EXTENTS: left, right, top, bottom).
frame_of() {
    local client extents
    client=$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}')
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
    read -r x y w h <<<"$client"
    read -r left right top bottom <<<"$extents"
    [ -n "${x:-}" ] && [ -n "${bottom:-}" ] || return 1
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
# Whether the frame of window $1 is at $2 $3; "end" for either puts the frame's right or bottom
# edge on the screen's (a place beyond the screen comes back to its nearest place on it).
frame_at() {
    local frame
    frame=$(frame_of "$1") || return 1
    read -r x y w h <<<"$frame"
    if [ "$2" = end ]; then [ $((x + w)) -eq "$screen_width" ] || return 1; else [ "$x" -eq "$2" ] || return 1; fi
    if [ "$3" = end ]; then [ $((y + h)) -eq "$screen_height" ] || return 1; else [ "$y" -eq "$3" ] || return 1; fi
}
client_place() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}
window_of() {
    window=$(xdotool search --onlyvisible --pid "$1" --name "Posuzování" 2>/dev/null | head -n1)
    [ -n "$window" ]
}
ended() { ! kill -0 "$1" 2>/dev/null; }
placed_at() { window_of "$1" && frame_at "$window" "$2" "$3"; } # PID X Y

# Starts the program, waits until the window manager has put its frame at X Y (see frame_at),
# keeps the client area's absolute "x y" in `placed`, then closes it through the window manager as a user
# would. Every wait is for the event itself; the bounds only end a wait for what never comes.
start_and_close() {
    "$stage/tavlin" --dir "$folder" >"$work/log" 2>&1 &
    local pid=$! window=""
    placed=""
    wait_until 120 window_of "$pid" || { fail "no window ($(cat "$work/log"))"; kill "$pid"; return; }
    # The window manager moves the frame in its own time, and a loaded machine makes it late.
    # The window is looked up again on every try: the toolkit may replace its native window.
    if ! wait_until 120 placed_at "$pid" "$1" "$2"; then
        local state="running"
        ended "$pid" && state="ended"
        fail "the frame is at '$(frame_of "$window")', not at $1 $2 (program $state;" \
            "windows: $(xdotool search --pid "$pid" 2>/dev/null | tr '\n' ' '); log: $(cat "$work/log"))"
    fi
    placed=$(client_place "$window")
    # Closed as the title bar's close button does: the window manager is asked to close this very
    # window. A key press would go to whichever window has the focus when the window manager gets
    # to it, on a loaded machine perhaps the next start's window.
    wmctrl -i -c "$window"
    if ! wait_until 120 ended "$pid"; then
        fail "the program did not end when its window was closed"
        kill "$pid"
    fi
    wait "$pid" 2>/dev/null
}

write_settings 200 150
first=""
for cycle in 1 2 3 4 5; do
    start_and_close 200 150
    place=$placed
    [ -n "$first" ] || first=$place
    [ "$place" = "$first" ] || fail "cycle $cycle: the window is at $place, it was at $first"
    [ "$(setting Left) $(setting Top)" = "200 150" ] ||
        fail "cycle $cycle: saved position $(setting Left) $(setting Top), expected 200 150"
    [ "$(setting Width) $(setting Height)" = "720 600" ] ||
        fail "cycle $cycle: saved size $(setting Width) $(setting Height), expected 720 600"
done

# A position from a larger monitor: the window opens wholly on this 1280x800 screen.
write_settings 2500 1400
start_and_close end end
place=$placed
read -r x y <<<"$place"
if [ -z "${x:-}" ] || [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + 720)) -gt 1280 ] || [ $((y + 600)) -gt 800 ]; then
    fail "a position off the screen opened at '$place'"
fi

[ "$failures" -eq 0 ] && echo "the window stayed at $first through five starts"
exit $((failures > 0))
