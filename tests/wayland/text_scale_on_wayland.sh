#!/usr/bin/env bash
# The real brindal natively on Wayland, where GNOME's Large Text reaches a program only through
# the desktop portal's settings: a fake portal answers a text scale of 1.5, and the list's rows
# come out half as high again as with a portal that knows no such setting. No sound server runs,
# so the piece named on the command line is scanned without being played. weston with its X11
# backend on a private Xvfb is the compositor; a private session bus carries the portal and the
# accessibility bus.
# Usage: text_scale_on_wayland.sh BRINDAL FAKE_PORTAL DRIVER
set -euo pipefail
brindal=$1
fake_portal=$2
driver=$3
unset DISPLAY WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS

support=$(dirname "$0")/../support
source "$support/brindal_session.sh"

begin_session
start_wayland_desktop

# row_height [PORTAL_OPTION...]: the height of the list's first row once the piece is scanned,
# with the fake portal started with PORTAL_OPTION...
row_height() {
    DBUS_SESSION_BUS_ADDRESS=$bus /usr/bin/python3 "$fake_portal" "$@" >"$work/portal.log" 2>&1 &
    local portal=$!
    for _ in $(seq 100); do
        grep -q '^ready$' "$work/portal.log" && break
        sleep 0.1
    done
    grep -q '^ready$' "$work/portal.log" || fail "the fake portal did not start"
    env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$runtime" \
        WAYLAND_DISPLAY=wayland-brindal QT_QPA_PLATFORM=wayland DBUS_SESSION_BUS_ADDRESS="$bus" \
        PULSE_SERVER="unix:$work/nobody-listens" ALSA_CONFIG_PATH=/dev/null JACK_NO_START_SERVER=1 \
        LANG=C.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$brindal" "$work/music/piece.mid" >"$work/brindal.log" 2>&1 &
    app_pid=$!
    DBUS_SESSION_BUS_ADDRESS=$bus /usr/bin/python3 "$driver" >"$work/driver.log" 2>&1 ||
        fail "$(cat "$work/driver.log")"
    ended_within 10 || fail "brindal still runs ten seconds after Exit"
    [ "$app_status" -eq 0 ] || fail "brindal ended with status $app_status"
    stop_started "$portal"
    tail -n1 "$work/driver.log"
}

plain=$(row_height)
scaled=$(row_height --text-scale 1.5)
echo "a row of the list is $plain pixels high, $scaled with the desktop's text scale of 1.5"
# The font grows by half; a row, its margins included, by a little less.
[ $((scaled * 100)) -ge $((plain * 130)) ] ||
    fail "the rows grew from $plain to $scaled pixels only"
