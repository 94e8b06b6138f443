# Sourced by the scripts that need a real X display: start_x_display DISPLAY_NUMBER SCREEN WORK
# starts Xvfb (on :DISPLAY_NUMBER, or on a free display Xvfb picks when it is empty) and openbox,
# exports DISPLAY and appends their process ids to the caller's array `pids`. It returns once the
# display answers and the window manager has taken it, however long a busy machine makes that.

# wait_until SECONDS COMMAND...: runs the command until it succeeds; fails after SECONDS.
# The bound only ends a wait for what never comes: a loaded machine may be slow.
wait_until() {
    local limit=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$limit" ] || return 1
        sleep 0.05
    done
}

# A window manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK).
window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
window_manager_up_or_gone() {
    window_manager_running || ! kill -0 "$1" 2>/dev/null
}

start_x_display() {
    local number=$1 screen=$2 work=$3
    if [ -n "$number" ]; then
        Xvfb ":$number" -screen 0 "$screen" -nolisten tcp 2>/dev/null &
        pids+=($!)
        export DISPLAY=":$number"
    else
        exec 3<>"$work/displayfd"
        Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 2>/dev/null &
        pids+=($!)
        wait_until 60 test -s "$work/displayfd" || true
        export DISPLAY=":$(head -n1 "$work/displayfd")"
    fi
    wait_until 60 xdotool getdisplaygeometry >/dev/null 2>&1 || true
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    # An openbox that ends before it has announced itself is started again (its words kept in
    # the work folder for a look afterwards).
    local attempt
    for attempt in 1 2 3; do
        openbox >>"$work/openbox.log" 2>&1 &
        pids+=($!)
        wait_until 60 window_manager_up_or_gone "$!" || true
        window_manager_running && break
    done
}
