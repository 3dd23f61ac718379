#!/usr/bin/env bash
# Runs a command natively on Wayland with a session bus of its own: on weston, or on sway, whose
# wlroots offers xdg-foreign. Both are headless, drawing into memory. Sway will not run as root,
# so under root it runs as the user nobody, in a runtime folder of that user's; the command
# reaches its socket all the same. Everything started is stopped by its process id.
# Usage: on_wayland.sh weston|sway COMMAND [ARGUMENT...]
set -euo pipefail
compositor=$1
shift
unset DISPLAY WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS
support=$(dirname "$0")/../support
source "$support/private_session_bus.sh"
source "$support/private_work.sh"

begin_private_work on_wayland

start_private_session_bus "$work/session" || fail "the session bus did not start"
runtime=$work/run
mkdir -m 0700 "$runtime"
socket=
# The socket the compositor made: weston's is named here, sway names its own.
made_socket() {
    local made
    for made in "$runtime"/wayland-*; do
        [ -S "$made" ] && { socket=$(basename "$made"); return 0; }
    done
    return 1
}
case $compositor in
weston)
    XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-brindal \
        --width=1000 --height=740 --use-pixman --idle-time=0 >"$work/weston.log" 2>&1 &
    ;;
sway)
    # No X server of sway's: an X display number it reserved could be one that another test's
    # Xvfb, which takes its number without a lock file, already serves.
    echo "xwayland disable" >"$work/sway.conf"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        chmod 0755 "$work"
        chown nobody "$runtime"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    # Started by its own name, so that its process id is the one kept.
    env HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway --config "$work/sway.conf" >"$work/sway.log" 2>&1 &
    ;;
*)
    fail "no such compositor: $compositor"
    ;;
esac
private_server_stops+=("stop_started $!")
wait_until_up $! "$work/$compositor.log" "$compositor" made_socket ||
    fail "$compositor did not start"

status=0
# Qt's Wayland plugin keeps its connection's objects until the process ends, which a sanitizer
# build would report as leaks; they are Qt's, so leaks are not looked for here.
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@" || status=$?
[ "$status" -eq 0 ] || fail "the command ended with status $status"
