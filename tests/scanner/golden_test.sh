#!/usr/bin/env bash
# golden_test.sh SCAN_DUMP FIXTURE.mid: the listing must equal FIXTURE.expected, exit status 0,
# nothing on stderr.
set -euo pipefail
scan_dump=$1 fixture=$2
expected=${fixture%.mid}.expected
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
"$scan_dump" "$fixture" >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 0 ]; then
    echo "exit status $status, expected 0"; cat "$work/err"; exit 1
fi
if [ -s "$work/err" ]; then
    echo "unexpected stderr:"; cat "$work/err"; exit 1
fi
diff -u "$expected" "$work/out"
