# Sourced by the scripts that need a real X display: start_x_display DISPLAY_NUMBER SCREEN WORK
# starts Xvfb (on :DISPLAY_NUMBER, or on a free display Xvfb picks when it is empty) and openbox,
# exports DISPLAY and appends their process ids to the caller's array `pids`.
start_x_display() {
    local number=$1 screen=$2 work=$3
    if [ -n "$number" ]; then
        Xvfb ":$number" -screen 0 "$screen" -nolisten tcp 2>/dev/null &
        pids+=($!)
        sleep 1
        export DISPLAY=":$number"
    else
        exec 3<>"$work/displayfd"
        Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 2>/dev/null &
        pids+=($!)
        for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
        export DISPLAY=":$(head -n1 "$work/displayfd")"
    fi
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
}
