#!/usr/bin/env bash
# same_as_host_test.sh HOST_SCAN_DUMP SCAN_DUMP FIXTURE.mid...: a scan_dump built for another
# system prints byte for byte what the build machine's own prints, with the same exit status, on
# every fixture, and on one of them again under a name that is not ASCII.
set -euo pipefail
host=$1 other=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The name reaches the other system's program as UTF-8, whatever the caller's locale.
export LC_ALL=C.UTF-8
failures=0

cp "$1" "$work/日本 – Ünïcode.mid"
for file in "$@" "$work/日本 – Ünïcode.mid"; do
    host_status=0 other_status=0
    "$host" "$file" >"$work/host" 2>/dev/null || host_status=$?
    "$other" "$file" >"$work/other" 2>/dev/null || other_status=$?
    if [ "$host_status" -ne "$other_status" ] || ! cmp -s "$work/host" "$work/other"; then
        echo "FAIL $file: status $other_status (host $host_status)"
        cmp "$work/host" "$work/other" || true
        failures=$((failures + 1))
    fi
done
echo "$(($# + 1 - failures)) of $(($# + 1)) files listed alike"
exit $((failures > 0))
