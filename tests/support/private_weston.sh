# Sourced by the scripts that run a program natively on Wayland (bash): weston with its X11
# backend on a private Xvfb, which gives the program a compositor with a seat.
#
# start_private_weston FOLDER WIDTH HEIGHT [INI_LINE...] starts Xvfb (private_display.sh) and on it
# weston, with an output of WIDTH by HEIGHT and a config of INI_LINE... after a section that turns
# its on-screen keyboard off: that keyboard would take the keyboard over while a text field has
# the focus, and a desktop with a real keyboard, as here, has none. Variables set on the call,
# such as WAYLAND_DEBUG, reach weston. It sets runtime to FOLDER/run, where weston's socket
# wayland-brindal lies; x_display to the X display, which DISPLAY then no longer names; and
# weston_window to the X window weston draws its output in. weston logs to FOLDER/weston.log.
# It returns non-zero, having said why, when the X server, weston or its window does not show.

source "$(dirname "${BASH_SOURCE[0]}")/private_display.sh"

start_private_weston() {
    local folder=$1 width=$2 height=$3 weston
    shift 3
    runtime=$folder/run
    mkdir -m 0700 "$runtime"
    start_private_display "$folder" || { echo "Xvfb did not start" >&2; return 1; }
    x_display=$DISPLAY
    unset DISPLAY
    printf '%s\n' '[input-method]' 'path=' "$@" >"$folder/weston.ini"
    DISPLAY=$x_display XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so \
        --config="$folder/weston.ini" --socket=wayland-brindal --width="$width" \
        --height="$height" --use-pixman >"$folder/weston.log" 2>&1 &
    weston=$!
    private_server_stops+=("stop_started $weston")
    wait_until_up "$weston" "$folder/weston.log" weston test -S "$runtime/wayland-brindal" || return 1
    weston_window=$(DISPLAY=$x_display xdotool search --class weston 2>/dev/null | head -n1 || true)
    [ -n "$weston_window" ] || { echo "weston's output window was not found" >&2; return 1; }
}
