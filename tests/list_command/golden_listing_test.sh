#!/usr/bin/env bash
# brindal-list --raw over the scanner's fixtures, walked as one folder, gives each fixture's
# golden listing in its record, in byte order of the names: on every system the same bytes.
# Usage: golden_listing_test.sh BRINDAL_LIST FIXTURES_FOLDER
set -euo pipefail
program=$1
cd "$2"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$program" --quiet --raw -j 3 . >"$out"
expected=$(for fixture in $(printf '%s\n' *.mid | LC_ALL=C sort); do
    printf '==> ./%s <==\n' "$fixture"
    cat "${fixture%.mid}.expected"
    printf '\n'
done)
if [ "$(cat "$out")" != "$expected" ]; then
    echo "FAIL: the records differ from the golden listings:" >&2
    diff <(echo "$expected") "$out" >&2
    exit 1
fi
echo "brindal-list --raw: every fixture's golden listing, in order"
