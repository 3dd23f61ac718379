#!/usr/bin/env bash
# Runs a command on a private desktop: an X server of its own (1280x800 unless SCREEN says
# otherwise), a session bus of its own that starts no service by itself, and, with --portal, the
# desktop portal with its GTK file chooser, started here. Everything started is stopped by its
# process id when the command ends; the command's status is the script's.
# Usage: private_desktop.sh [--portal] COMMAND [ARGUMENT...]
set -euo pipefail
portal=false
if [ "${1:-}" = --portal ]; then
    portal=true
    shift
fi

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "private desktop: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    exit 1
}
wait_for() {
    local what=$1
    shift
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$what did not start"
}
quietly() {
    "$@" >/dev/null 2>&1
}

Xvfb -displayfd 3 -screen 0 "${SCREEN:-1280x800x24}" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
pids+=($!)
wait_for Xvfb test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"

# Without service folders the bus starts nothing by itself: what runs on it is what this script
# started.
cat >"$work/bus.conf" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile 2>"$work/bus.log" &
pids+=($!)
wait_for "the session bus" test -S "$work/bus"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"

if $portal; then
    # The portal and its chooser keep their own records in a home of their own.
    mkdir -p "$work/portal-home" && mkdir -m 0700 "$work/portal-run"
    portal_env=(env HOME="$work/portal-home" XDG_RUNTIME_DIR="$work/portal-run"
        XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=memory)
    # The accessibility bus, through which a test reads what the chooser shows.
    "${portal_env[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately \
        >"$work/a11y.log" 2>&1 &
    pids+=($!)
    wait_for "the accessibility bus" quietly gdbus call --session --dest org.freedesktop.DBus \
        --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.GetNameOwner org.a11y.Bus
    "${portal_env[@]}" /usr/libexec/xdg-desktop-portal-gtk --replace >"$work/portal-gtk.log" 2>&1 &
    pids+=($!)
    wait_for "the GTK portal" quietly gdbus call --session --dest org.freedesktop.DBus \
        --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.GetNameOwner \
        org.freedesktop.impl.portal.desktop.gtk
    "${portal_env[@]}" /usr/libexec/xdg-desktop-portal --replace >"$work/portal.log" 2>&1 &
    pids+=($!)
    wait_for "the desktop portal" quietly gdbus call --session --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop --method org.freedesktop.DBus.Properties.Get \
        org.freedesktop.portal.FileChooser version
fi

status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
[ "$status" -eq 0 ] || fail "the command ended with status $status"
