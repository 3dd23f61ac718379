#!/usr/bin/env bash
# Runs brindal on a private desktop whose session bus has the tests' own portal, which takes the
# request for a chooser and never answers: "Get file", then "Exit" while the chooser is up. The
# program must end at once, with status 0, having closed the portal's request.
# Usage: private_desktop.sh exit_while_choosing.sh BRINDAL
set -euo pipefail
brindal=$1
here=$(dirname "$0")
support=$here/../support
source "$support/brindal_session.sh"

begin_session
make_session_home "$work"
/usr/bin/python3 "$here/fake_portal.py" >"$work/portal.log" 2>&1 &
private_server_stops+=("stop_started $!")
wait_until_up $! "$work/portal.log" "the tests' portal" grep -q '^ready$' "$work/portal.log" ||
    fail "the tests' portal did not start"

start_traced_brindal "$brindal" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
window=$(find_visible_window '^Brindal$' "$app_pid") || fail "brindal did not show its window"
sleep 0.5
click_until 8 30 "the portal was not asked for a chooser" grep -q '^reply ' "$work/portal.log"
click 272
ended_within 5 || fail "brindal did not end within 5 s of Exit while the chooser was up"
[ "$app_status" -eq 0 ] || fail "brindal ended with status $app_status"
grep -q "^close $(sed -n 's/^reply //p' "$work/portal.log")\$" "$work/portal.log" ||
    fail "the portal's request was not closed: $(cat "$work/portal.log")"
[ "$(grep -c '^open ' "$work/portal.log")" -eq 1 ] || fail "more than one chooser was asked for"
echo "brindal ended at once on Exit while the chooser was up, and closed the portal's request"
