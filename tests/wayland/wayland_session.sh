#!/usr/bin/env bash
# Runs brindal natively on Wayland: weston with its X11 backend on a private Xvfb gives it a
# compositor with a seat, and brindal's own environment holds no X display at all. A private
# session bus carries the accessibility bus, a private PulseAudio server a null sink. Checks the
# title and app id that brindal hands the compositor, drives all five buttons over AT-SPI,
# maximizes the window with weston's key binding, and checks that brindal ends with status 0.
# Usage: wayland_session.sh BRINDAL DESKTOP_FILE DRIVER
set -euo pipefail
shopt -s globstar nullglob
brindal=$1
desktop_file=$2
driver=$3
# Nothing here reaches the caller's display, compositor or accessibility bus: each process is
# told the private ones.
unset DISPLAY WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS

support=$(dirname "$0")/../support
source "$support/brindal_session.sh"

skip_without_pulseaudio
begin_session
# Every server's log, not only brindal's, tells why a session on Wayland failed.
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/**/*.log; do
        echo "--- $(basename "$log") (last lines)" >&2
        tail -n 20 "$log" >&2
    done
    exit 1
}
wait_until() {
    local what=$1
    shift
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.05
    done
    fail "$what"
}

# Of the processes here, only weston and the keys typed through xdotool are told of the X server.
start_wayland_desktop

# The X window weston draws its output in stands for the screen and takes the keyboard, now and
# not while brindal runs: a change of X focus makes weston take the keyboard from its window.
DISPLAY=$x_display xdotool windowfocus --sync "$weston_window"

start_private_pulse_server "$work/pulse" || fail "PulseAudio did not start"

# A Wayland session's environment: no DISPLAY, so no X server could be reached even by mistake.
# WAYLAND_DEBUG logs the requests brindal sends the compositor. In a sanitizer build the checks
# stay on but for leaks: libwayland-client and Qt's Wayland plugins leave theirs at exit, and the
# window's own are looked for offscreen and on X11.
env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-brindal \
    QT_QPA_PLATFORM=wayland DBUS_SESSION_BUS_ADDRESS="$bus" PULSE_SERVER="$PULSE_SERVER" \
    WAYLAND_DEBUG=client LANG=C.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    ${UBSAN_OPTIONS+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} "$brindal" >"$work/brindal.log" 2>&1 &
app_pid=$!
is_brindal() { [ "$(readlink "/proc/$app_pid/exe")" = "$(readlink -f "$brindal")" ]; }
wait_until "brindal did not start" is_brindal
if tr '\0' '\n' <"/proc/$app_pid/environ" | grep -q '^DISPLAY='; then
    fail "brindal's environment names an X display"
fi

# weston's desktop shell maximizes the active window on Super+Shift+M, typed through XTEST so
# that the X server's modifier state holds Super and Shift as weston's X11 backend reads it.
maximize=(env DISPLAY="$x_display" xdotool key super+shift+m)

DBUS_SESSION_BUS_ADDRESS=$bus /usr/bin/python3 "$driver" "$work/music/piece.mid" "${maximize[@]}" \
    >"$work/driver.log" 2>&1 || {
    status=running
    if ended; then
        reap_brindal
        status="exited with status $app_status"
    fi
    fail "driving brindal over the accessibility bus failed; brindal $status:"$'\n'"$(
        cat "$work/driver.log")"
}
cat "$work/driver.log"

ended_within 10 || fail "brindal still runs ten seconds after Exit"
[ "$app_status" -eq 0 ] || fail "brindal ended with status $app_status"

app_id=$(basename "$desktop_file" .desktop)
# WAYLAND_DEBUG writes an object as interface@id up to libwayland 1.22, interface#id from 1.23.
grep -q "xdg_toplevel[@#][0-9]*\.set_title(\"Brindal\")" "$work/brindal.log" ||
    fail "brindal never gave its window the title \"Brindal\""
grep -q "xdg_toplevel[@#][0-9]*\.set_app_id(\"$app_id\")" "$work/brindal.log" ||
    fail "brindal never gave its window the app id \"$app_id\""
echo "brindal ran natively on Wayland as \"$app_id\", worked over AT-SPI, survived maximizing," \
    "and exited with status 0"
