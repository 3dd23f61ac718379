#!/usr/bin/env bash
# Runs brindal under strace, with a fresh, empty home, on a private desktop whose session bus has
# the desktop portal and its GTK chooser (started by private_desktop.sh --portal); chooses a file
# in the portal's chooser, opens the chooser once more and cancels it, exits, and checks that the
# program wrote nothing and ran nothing. What the chooser keeps, its list of recent files, the
# portal's own process writes, in its own home.
# Usage: private_desktop.sh --portal portal_session_under_strace.sh BRINDAL
set -euo pipefail
brindal=$1
support=$(dirname "$0")/../support
source "$support/private_display.sh"
source "$support/brindal_session.sh"

begin_session

make_session_home "$work"
mkdir -p "$work/music"
printf 'MThd\0\0\0\6\0\0\0\1\1\340' >"$work/music/piece.mid"
start_traced_brindal "$brindal" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"

# The chooser that shows is the portal's, not a dialog of the program's own.
find_chooser() {
    local chooser pid owner
    chooser=$(find_visible_window '^Open$' "$app_pid") || fail "no chooser opened"
    pid=$(xdotool getwindowpid "$chooser")
    owner=$(readlink "/proc/$pid/exe")
    [ "$owner" = /usr/libexec/xdg-desktop-portal-gtk ] ||
        fail "the chooser belongs to $owner, not to the portal"
    # No window manager gives the new window the keyboard: the last window clicked keeps it.
    xdotool mousemove --window "$chooser" 40 40 windowfocus "$chooser"
    sleep 0.5
}
get_file() {
    xdotool mousemove --window "$window" 40 24 click 1
}

window=$(find_visible_window '^Brindal$' "$app_pid") || fail "brindal did not show its window"
sleep 0.5
get_file
find_chooser
# Into the location bar; what the chooser completes by itself is selected as it is typed, and
# dropped again.
xdotool key ctrl+l
xdotool type --delay 10 "$work/music/piece.mid"
sleep 0.5
xdotool key Delete Return
sleep 1
get_file
find_chooser
xdotool key Escape
sleep 1
# Exit, clicked again every few seconds: a lost click would leave the program running and the
# wait for its end waiting for ever.
click_until 272 30 "brindal did not end after Exit" ended
reap_brindal
[ "$app_status" -eq 0 ] || fail "brindal ended with status $app_status"

bus=${DBUS_SESSION_BUS_ADDRESS#unix:path=}
grep -q "connect(.*sun_path=\"$bus\"}, [0-9]*) = 0" "$(whole_trace)" ||
    fail "no connection to the session bus"
check_trace
check_home
echo "brindal chose a file in the portal's chooser and cancelled it once; it wrote nothing"
