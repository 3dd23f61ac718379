#!/usr/bin/env bash
# Starts brindal under a private X server, finds its window "Brindal", asks it to close as a
# window manager would, and checks that the program ends promptly with status 0.
# Usage: closes_through_window_system.sh BRINDAL SEND_WM_DELETE
set -euo pipefail
brindal=$1
send_wm_delete=$2

support=$(dirname "$0")/../support
source "$support/brindal_session.sh"

begin_session

start_private_display "$work"

QT_QPA_PLATFORM=xcb "$brindal" >"$work/brindal.log" 2>&1 &
app_pid=$!

# Only once it is mapped: by then the window has all its properties, the protocols too.
window=$(find_visible_window '^Brindal$' "$app_pid" || true)
if [ -z "$window" ]; then
    echo "no window named Brindal appeared" >&2
    cat "$work/brindal.log" >&2
    exit 1
fi

# Mapped is as far as the window can be seen to be ready; should the protocols still be on their
# way under a loaded machine, ask again for a moment.
for attempt in $(seq 20); do
    "$send_wm_delete" "$window" 2>"$work/send.log" && break
    [ "$attempt" -eq 20 ] && { cat "$work/send.log" >&2; exit 1; }
    sleep 0.1
done

# Promptly: within five seconds.
if ! ended_within 5; then
    echo "brindal still runs five seconds after its window was asked to close" >&2
    exit 1
fi
if [ "$app_status" -ne 0 ]; then
    echo "brindal exited with status $app_status" >&2
    cat "$work/brindal.log" >&2
    exit 1
fi
echo "brindal closed through the window system and exited with status 0"
