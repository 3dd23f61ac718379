#!/usr/bin/env bash
# Runs brindal under strace, with a fresh, empty home, on a private desktop whose session bus has
# the desktop portal and its GTK chooser (started by private_desktop.sh --portal); chooses a file
# in the portal's chooser and plays it (which reads it), opens the chooser once more and cancels
# it, exits, and checks that the program wrote nothing and ran nothing. Each step waits, with a
# deadline, for what it does to show. What the chooser keeps, its list of recent files, the
# portal's own process writes, in its own home.
# Usage: private_desktop.sh --portal portal_session_under_strace.sh BRINDAL
set -euo pipefail
brindal=$1
support=$(dirname "$0")/../support
source "$support/brindal_session.sh"

begin_session

make_session_home "$work"
mkdir -p "$work/music"
piece=$work/music/piece.mid
printf 'MThd\0\0\0\6\0\0\0\1\1\340' >"$piece"
start_traced_brindal "$brindal" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"

chooser_has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$chooser" ]
}

# The chooser that shows is the portal's, not a dialog of the program's own.
find_chooser() {
    local pid owner
    chooser=$(find_visible_window '^Open$' "$app_pid") || fail "no chooser opened"
    pid=$(xdotool getwindowpid "$chooser")
    owner=$(readlink "/proc/$pid/exe")
    [ "$owner" = /usr/libexec/xdg-desktop-portal-gtk ] ||
        fail "the chooser belongs to $owner, not to the portal"
    # No window manager gives the new window the keyboard: the last window clicked keeps it.
    xdotool mousemove --window "$chooser" 40 40 windowfocus "$chooser"
    wait_within 5 "the chooser did not take the keyboard" chooser_has_focus
}

window=$(find_visible_window '^Brindal$' "$app_pid") || fail "brindal did not show its window"
click_until 8 30 "Get file did not open the chooser" shows '^Open$'
find_chooser
# Into the location bar, replacing whatever part of the path went in before; what the chooser
# completes by itself is selected as it is typed, and dropped again. Keys typed before the bar
# has opened are lost, so the path goes in again until the chooser takes it.
choose_piece() {
    xdotool windowfocus "$chooser" 2>/dev/null || true
    within 5 chooser_has_focus || return 1
    xdotool key ctrl+l
    xdotool key ctrl+a
    xdotool type --delay 10 "$piece"
    xdotool key Delete Return
    within 5 gone '^Open$'
}
deadline=$((SECONDS + 30))
until choose_piece; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the chooser did not take the piece's path within 30 s"
done
# "Midi file" reads the chosen file: the choice reached the program.
# Loading the sound module, under the sanitizers and strace on a busy machine, takes its time.
click_until 74 90 "the chosen file did not reach brindal" opened_more_than 0
click_until 8 30 "Get file did not open the chooser again" shows '^Open$'
find_chooser
xdotool key Escape
wait_within 10 "the chooser did not close when cancelled" gone '^Open$'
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
echo "brindal chose a file in the portal's chooser, read it, and cancelled the chooser once; it wrote nothing"
