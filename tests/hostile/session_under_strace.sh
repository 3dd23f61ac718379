#!/usr/bin/env bash
# Runs brindal under strace in a private X server with a private PulseAudio null sink and a
# fresh, empty home, drives one whole session through the real file dialog (Get file with a
# typed path, Midi file, Scan File, Stop Play, Exit), and checks what the program did to the
# file system, to other programs and to the network.
# Usage: session_under_strace.sh BRINDAL
set -euo pipefail
brindal=$1
support=$(dirname "$0")/../support
source "$support/brindal_session.sh"

skip_without_pulseaudio
begin_session

# Everything the program may reach for its settings and caches lies in one fresh folder.
make_session_home "$work"
home=$session_home
mkdir -p "$work/music"
piece=$work/music/piece.mid

# A short piece: a title, a tempo and one held note.
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\34\0\377\3\4Test\0\377\121\3\7\241\40\0\220\74\144\207\100\200\74\100\0\377\57\0' \
    >"$piece"

start_private_display "$work" || fail "no private X server"
start_private_pulse_server "$work/pulse" || fail "PulseAudio did not start"

# The session bus address stands for the desktop's bus: without one libdbus would try to start
# a bus itself (dbus-launch), which no desktop session lets it do.
start_traced_brindal "$brindal" DBUS_SESSION_BUS_ADDRESS="unix:path=$session_runtime/bus" \
    PULSE_SERVER="$PULSE_SERVER"

# Strace slows a Qt program's start down a lot on a busy machine.
wait_within 60 "brindal did not show its window" shows '^Brindal$'
window=$(visible_window '^Brindal$')
click_until 8 60 "the file dialog did not open" shows '^Open' # Get file
dialog=$(visible_window '^Open')
has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]
}
# No window manager hands the new dialog the keyboard, and what is typed before the dialog has it
# is lost: the path goes in once the dialog has the focus, replacing whatever part of it went in
# before, until the dialog takes it.
choose_piece() {
    xdotool windowfocus "$dialog" 2>/dev/null || true
    within 5 has_focus || return 1
    xdotool key ctrl+a
    xdotool type --delay 5 "$piece"
    xdotool key Return
    within 5 gone '^Open'
}
deadline=$((SECONDS + 30))
until choose_piece; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the file dialog did not take the piece's path within 30 s"
done
# Loading the sound module, under the sanitizers and strace on a busy machine, takes its time.
click_until 74 90 "Midi file did not open the piece" opened_more_than 0
click_until 140 30 "Scan File did not read the piece" opened_more_than "$(piece_opens)"
click 206 # Stop Play: nothing outside the program shows it
sleep 0.5
click_until 272 30 "brindal did not end after Exit" ended
reap_brindal
[ "$app_status" -eq 0 ] || fail "brindal ended with status $app_status"

# Proof that the session ran: the piece was opened twice (to play it, to scan it) and a
# stream was opened on the private sound server.
trace=$(whole_trace)
opens=$(grep -c "openat(AT_FDCWD, \"$piece\", O_RDONLY" "$trace" || true)
[ "$opens" -ge 2 ] || fail "the piece was opened $opens times, not played and scanned"
grep -q "connect(.*sun_path=\"$work/pulse/native\"}, [0-9]*) = 0" "$trace" ||
    fail "no connection to the sound server"

# libpulse makes the user's sound-server cookie, $XDG_CONFIG_HOME/pulse/cookie, when the desktop
# has not made one yet; every desktop with a sound server already has it.
cookie="$home/\.config|$home/\.config/pulse|$home/\.config/pulse/cookie"
check_trace "$cookie"
check_home "$cookie"

writes=$(grep -cE 'O_WRONLY|O_RDWR|O_CREAT' "$trace" || true)
echo "brindal played and scanned the piece and exited with status 0; $writes opens for writing," \
    "all of them of /dev/null or libpulse's cookie; no command run," \
    "no Internet address"
