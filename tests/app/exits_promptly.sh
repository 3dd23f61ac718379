#!/usr/bin/env bash
# Closes brindal while it plays, once with "Exit" and once as a window manager asks, and checks
# each time that the process ends, with status 0, once its window has gone: it prints the time
# from the window going to the process ending (a few milliseconds on an idle machine; a
# sanitizer build's leak check at the end adds a second or more), and fails when the process
# still runs ten seconds on. How promptly it ends is measured in the release build by
# `scripts/bench-playback.sh`. On a private X server and PulseAudio server.
# Usage: exits_promptly.sh BRINDAL SEND_WM_DELETE
set -euo pipefail
brindal=$1
send_wm_delete=$2

support=$(dirname "$0")/../support
source "$support/brindal_session.sh"
skip_without_pulseaudio

begin_session
start_private_display "$work" || fail "Xvfb did not start"
start_private_pulse_server "$work/pulse" || fail "PulseAudio did not start"
mkdir -m 0700 "$work/run"
# A minute of notes, so that the music still plays when the window closes.
{
    printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\x25\x84'
    for _ in $(seq 1200); do printf '\0\220\74\144\60\200\74\100'; done
    printf '\0\377\57\0'
} >"$work/minute.mid"

now() { date +%s%N; }
playing() {
    pactl list short sink-inputs 2>/dev/null | grep -q .
}

for how in Exit WM_DELETE_WINDOW; do
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" "$brindal" "$work/minute.mid" \
        >"$work/brindal.log" 2>&1 &
    app_pid=$!
    window=$(find_visible_window '^Brindal$' "$app_pid") || fail "no window named Brindal appeared"
    session_folder=$work
    click_until 74 20 "brindal did not start playing" playing
    if [ "$how" = Exit ]; then
        click 272
    else
        for attempt in $(seq 20); do
            "$send_wm_delete" "$window" 2>"$work/send.log" && break
            [ "$attempt" -eq 20 ] && fail "$(cat "$work/send.log")"
            sleep 0.1
        done
    fi
    while xdotool search --onlyvisible --name '^Brindal$' >/dev/null 2>&1; do sleep 0.005; done
    gone=$(now)
    # Looked for often, for ten seconds at the most: the time is measured to a few milliseconds.
    for _ in $(seq 2000); do
        ended && break
        sleep 0.005
    done
    ended=$(now)
    ended || fail "brindal still runs ten seconds after its window went ($how)"
    reap_brindal
    [ "$app_status" -eq 0 ] || fail "brindal ended with status $app_status ($how)"
    ms=$(((ended - gone) / 1000000))
    echo "$how while playing: the process ended $ms ms after its window went"
done
