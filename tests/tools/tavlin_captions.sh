#!/usr/bin/env bash
# The captions a real desktop shows: the program runs on its own X server with a window manager,
# and the window manager's title (_NET_WM_NAME) of each window must read exactly as the window's
# own caption, with nothing appended. Skips itself (status 77) where Xvfb, openbox, xdotool or
# xprop is missing. Argument: the stage folder holding tavlin.
# TAVLIN_TEST_DISPLAY=N uses display :N instead of letting Xvfb pick a free one.
set -u
stage=${1:?usage: tavlin_captions.sh STAGE_DIR}
for tool in Xvfb openbox xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed; the captions need a real display with a window manager"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

source "$(dirname "$0")/../support/x_display.sh"
start_x_display "${TAVLIN_TEST_DISPLAY:-}" 1280x900x24 "$work"
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "SKIP: Xvfb did not start"; exit 77; }

mkdir "$work/program"
cp "$stage/normy.bin" "$work/program/"
"$stage/tavlin" --dir "$work/program" >"$work/tavlin.log" 2>&1 &
pids+=($!)

window_named() {
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n1)
    [ -n "$id" ]
}
# The window manager's name of the first window whose name starts with $1, once there is one.
wm_name() {
    local id=""
    wait_until 120 window_named "$1" || return
    xprop -id "$id" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

main=$(wm_name "Posuzování růstu dětí")
case "$main" in
"Posuzování růstu dětí  Ver. "*[0-9].) ;;
*) fail "main window shows \"$main\", expected \"Posuzování růstu dětí  Ver. <version>\"" ;;
esac

# The person dialog, opened with F2: the key counts only once the start-up has finished, so it
# is pressed again until the dialog is there.
person_dialog_opened() {
    xdotool search --name "^Posuzování růstu dětí" windowactivate --sync key F2 2>/dev/null
    local id
    wait_until 5 window_named "Osobní data"
}
wait_until 120 person_dialog_opened
person=$(wm_name "Osobní data")
[ "$person" = "Osobní data" ] || fail "person dialog shows \"$person\", expected \"Osobní data\""

if [ "$failures" -ne 0 ]; then
    echo "program output:" >&2
    cat "$work/tavlin.log" >&2
    exit 1
fi
echo "captions as given"
