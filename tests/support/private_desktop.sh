#!/usr/bin/env bash
# Runs a command on a private desktop: an X server of its own (1280x800 unless SCREEN says
# otherwise), a session bus of its own that starts no service by itself, and, with --portal, the
# accessibility bus and the desktop portal with its GTK file chooser, started here. Everything
# started is stopped by its process id when the command ends; the command's status is the
# script's.
# Usage: private_desktop.sh [--portal] COMMAND [ARGUMENT...]
set -euo pipefail
portal=false
if [ "${1:-}" = --portal ]; then
    portal=true
    shift
fi
support=$(dirname "$0")
source "$support/private_display.sh"
source "$support/private_session_bus.sh"
source "$support/private_work.sh"

begin_private_work "private desktop"
on_the_bus() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetNameOwner "$1" >/dev/null 2>&1
}
file_chooser_answers() {
    gdbus call --session --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop \
        --method org.freedesktop.DBus.Properties.Get org.freedesktop.portal.FileChooser version \
        >/dev/null 2>&1
}

start_private_display "$work" "${SCREEN:-1280x800x24}" || fail "Xvfb did not start"
start_private_session_bus "$work/session" || fail "the session bus did not start"

if $portal; then
    # The accessibility bus, through which a test reads what the chooser shows.
    start_accessibility_bus "$work/a11y" || fail "the accessibility bus did not start"
    # The portal and its chooser keep their own records in a home of their own.
    mkdir -p "$work/portal-home" && mkdir -m 0700 "$work/portal-run"
    # The portal sees the GTK backend alone, the one started here: with GNOME installed it
    # would otherwise pick GNOME's, which nothing here starts. Up to version 1.16 it takes the
    # backend whose UseIn names the desktop, later ones what portals.conf beside it prefers.
    mkdir "$work/portals"
    ln -s /usr/share/xdg-desktop-portal/portals/gtk.portal "$work/portals/gtk.portal"
    printf '[preferred]\ndefault=gtk\n' >"$work/portals/portals.conf"
    portal_env=(env HOME="$work/portal-home" XDG_RUNTIME_DIR="$work/portal-run"
        XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=memory XDG_DESKTOP_PORTAL_DIR="$work/portals")
    # The chooser is on the bus before the portal starts, as in a desktop session.
    "${portal_env[@]}" /usr/libexec/xdg-desktop-portal-gtk --replace >"$work/portal-gtk.log" 2>&1 &
    private_server_stops+=("stop_started $!")
    wait_until_up $! "$work/portal-gtk.log" "the GTK portal" \
        on_the_bus org.freedesktop.impl.portal.desktop.gtk || fail "the GTK portal did not start"
    "${portal_env[@]}" /usr/libexec/xdg-desktop-portal --replace >"$work/portal.log" 2>&1 &
    private_server_stops+=("stop_started $!")
    wait_until_up $! "$work/portal.log" "the desktop portal" file_chooser_answers ||
        fail "the desktop portal did not start"
fi

status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
[ "$status" -eq 0 ] || fail "the command ended with status $status"
