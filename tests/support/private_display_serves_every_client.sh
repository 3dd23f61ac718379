#!/usr/bin/env bash
# Starts short clients two at a time on the private X server of start_private_display, as the
# scripts do with their window searches beside the program, and fails when any is refused: one
# that connects just as the other leaves must still be served.
set -euo pipefail
source "$(dirname "$0")/private_display.sh"

work=$(mktemp -d)
cleanup() {
    stop_private_servers
    rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work" || exit 1
refused=0
for _ in $(seq 150); do
    xdotool getdisplaygeometry >/dev/null 2>>"$work/refusals" &
    first=$!
    xdotool getdisplaygeometry >/dev/null 2>>"$work/refusals" || refused=$((refused + 1))
    wait "$first" || refused=$((refused + 1))
done
if [ "$refused" -ne 0 ]; then
    echo "FAIL: $refused of 300 clients were refused:" >&2
    sort "$work/refusals" | uniq -c >&2
    exit 1
fi
echo "300 clients served"
