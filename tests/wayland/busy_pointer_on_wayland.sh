#!/usr/bin/env bash
# Runs the busy pointer's Wayland test program on weston, on a private Xvfb, with weston's
# protocol log on, and checks in that log that the busy pointer reached the compositor while
# the work ran: its pointer change arrives well before the one that ends it, not with it.
# Usage: busy_pointer_on_wayland.sh TEST_PROGRAM
set -euo pipefail
program=$1
unset DISPLAY WAYLAND_DISPLAY

support=$(dirname "$0")/../support
source "$support/private_weston.sh"
source "$support/private_work.sh"

begin_private_work FAIL

WAYLAND_DEBUG=server start_private_weston "$work" 800 600 '[shell]' 'panel-position=none' ||
    fail "the compositor did not start"
# The pointer in the middle of weston's screen, where the program's window will be.
DISPLAY=$x_display xdotool mousemove --window "$weston_window" 400 300

env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-brindal \
    QT_QPA_PLATFORM=wayland LANG=C.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$program" >"$work/program.log" 2>&1 &
program_pid=$!
# Weston's X11 backend reads pointer motion only: nudges once the window is up give it the
# pointer, and stop once the program says it has it.
for _ in $(seq 40); do
    sleep 0.25
    grep -q '^pointer in' "$work/program.log" && break
    kill -0 "$program_pid" 2>/dev/null || break
    DISPLAY=$x_display xdotool mousemove --window "$weston_window" 401 301 mousemove --window \
        "$weston_window" 400 300
done
wait "$program_pid" || fail "the test program failed"

# When the work began and ended, and when weston received each pointer change, in the clock
# of libwayland's protocol log.
read -r from to < <(sed -n 's/^work from \([0-9.]*\) to \([0-9.]*\)$/\1 \2/p' "$work/program.log")
[ -n "${to:-}" ] || fail "the program did not say when its work ran"
arrived=$(sed -n 's/^\[ *\([0-9.]*\)\] wl_pointer[@#][0-9]*\.set_cursor(.*/\1/p' "$work/weston.log" |
    awk -v from="$from" -v to="$to" '$1 >= from && $1 < to { printf " %.1f", $1 - from }')
echo "pointer changes that weston received during the $(awk -v a="$from" -v b="$to" \
    'BEGIN { printf "%d", b - a }') ms of work, in ms after it began:${arrived:- none}"
[ -n "$arrived" ] || fail "weston received the busy pointer only after the work had ended"
