# Sourced by scripts that need an X server of their own (bash).
#
# start_private_display FOLDER [GEOMETRY] starts Xvfb (with a screen of GEOMETRY, 1024x768x24
# unless given) on a display it picks itself, waits until it accepts clients and exports DISPLAY;
# the server keeps its state, and its clients, from the first client to the last;
# its output goes to FOLDER/xvfb.log. It returns non-zero, having said why, when the server does
# not come up. stop_private_display ends that server, by its process id, and waits for it; call
# it, or stop_private_servers, from the script's exit trap.
#
# find_visible_window PATTERN PID prints the id of the first mapped window whose name matches
# PATTERN, once there is one; it returns non-zero when the process PID ends first or none shows
# within half a minute.

source "$(dirname "${BASH_SOURCE[0]}")/started_process.sh"

private_display_pid=

start_private_display() {
    local folder=$1 geometry=${2:-1024x768x24}
    # The server writes the display's number to descriptor 3 once it accepts clients.
    # -noreset: by default the server resets when its last client leaves, and closes every
    # connection it has accepted but not yet set up, so that a client starting just as another
    # (a window search, a short tool) ends is refused, and a program fails to open the display.
    Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$folder/display" \
        2>"$folder/xvfb.log" &
    private_display_pid=$!
    private_server_stops+=(stop_private_display)
    wait_until_up "$private_display_pid" "$folder/xvfb.log" Xvfb \
        grep -q '^[0-9][0-9]*$' "$folder/display" || return 1
    export DISPLAY=":$(head -n 1 "$folder/display")"
}

stop_private_display() {
    stop_started "$private_display_pid"
    private_display_pid=
}

find_visible_window() {
    local pattern=$1 pid=$2 window
    for _ in $(seq 600); do
        # Only once it is mapped: by then the window has all its properties.
        window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && { echo "$window"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}
