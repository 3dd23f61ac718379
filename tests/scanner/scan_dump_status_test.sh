#!/usr/bin/env bash
# scan_dump_status_test.sh SCAN_DUMP: exit status 1 and no output for a refused header; exit
# status 2, no listing and a one-line reason on stderr for what cannot be scanned at all.
set -euo pipefail
scan_dump=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS STDERR_LINES FILE
expect() {
    local want=$1 want_err_lines=$2 file=$3 status=0
    "$scan_dump" "$file" >"$work/out" 2>"$work/err" </dev/null || status=$?
    local err_lines
    err_lines=$(wc -l <"$work/err")
    if [ "$status" -ne "$want" ] || [ -s "$work/out" ] || [ "$err_lines" -ne "$want_err_lines" ]; then
        echo "FAIL $file: status $status (want $want), stdout $(wc -c <"$work/out") bytes," \
            "stderr $err_lines lines (want $want_err_lines): $(cat "$work/err")"
        failures=$((failures + 1))
    fi
}

: >"$work/empty.mid"
printf 'RIFF\0\0\0\6\0\1\0\2\1\340\377\3\1x' >"$work/riff.mid"
printf 'MThd\0\0\0\6\0\1\0\2\1' >"$work/short.mid"   # 13 bytes
printf 'MTh' >"$work/mth.mid"
for refused in empty riff short mth; do
    expect 1 0 "$work/$refused.mid"
done

expect 2 1 "$work/missing.mid"
[ ! -e "$work/missing.mid" ] || { echo "FAIL: scan_dump created a missing file"; failures=$((failures + 1)); }
expect 2 1 "$work"
mkfifo "$work/pipe.mid"
expect 2 1 "$work/pipe.mid"
ln -s /dev/zero "$work/device.mid"
expect 2 1 "$work/device.mid"
ln -s "$work" "$work/folder.mid"
expect 2 1 "$work/folder.mid"

exit $((failures > 0))
