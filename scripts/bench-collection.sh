#!/usr/bin/env bash
# Times brindal-list over a generated collection beside a plain read floor at the same
# concurrency, and measures its peak memory.
#   scripts/bench-collection.sh [FOLDER] [COUNT]
# Writes COUNT files (default 100000) of 2-270 KB, about 48 KB on average, in nested folders
# under FOLDER (default: a temporary folder, removed afterwards; a given folder is kept and
# reused). Prints, for one core and for every usable core, the seconds brindal-list takes to
# walk the tree and write JSON Lines to a file, the seconds the read floor takes to open, read
# and close the same files, and their ratio: first with the page cache warm (the fastest of
# three rounds each), then cold where the caches can be dropped (as root). Then brindal-list's peak resident memory for 10,000 and for
# 1,000,000 names (the same files named over and over).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target brindal-list read_floor >/dev/null
list=$PWD/build/bench/src/list_command/brindal-list
floor=$PWD/build/bench/bench/collection/read_floor

count=${2:-100000}
if [ -n "${1:-}" ]; then
    tree=$1
    work=$(mktemp -d)
else
    work=$(mktemp -d)
    tree=$work/tree
fi
trap 'rm -rf "$work"' EXIT
if [ ! -f "$tree/.complete-$count" ]; then
    echo "writing $count files under $tree"
    python3 bench/collection/make_tree.py "$tree" "$count"
    touch "$tree/.complete-$count"
fi
# The floor reads the files in the order the listing does.
(cd "$tree" && find . -name '*.mid' -print0 | LC_ALL=C sort -z) >"$work/names"
files=$(tr -cd '\0' <"$work/names" | wc -c)
bytes=$(cd "$tree" && find . -name '*.mid' -printf '%s\n' | awk '{s += $1} END {printf "%.0f", s}')
echo "$files files, $((bytes / files / 1000)) KB on average"

cores=$(nproc)
seconds() { # the wall-clock seconds of a command, its output thrown away
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
drop_caches() {
    sync
    echo 3 >/proc/sys/vm/drop_caches 2>/dev/null
}

smaller() { echo "if ($1 < $2) $1 else $2" | bc -l; }

compare() { # label jobs cold
    local jobs=$2 listed=1000000 floored=1000000
    # Warm, each is timed three times in turn and the fastest kept, so that a moment when others
    # load the machine does not count; cold, once, since every round empties the cache again.
    for _ in 1 2 3; do
        # Each round writes a new file: emptying the last round's output inside the timed
        # command would count freeing it, and ext4's flush of a file rewritten after it was
        # truncated, against the listing.
        rm -f "$work/out.jsonl"
        [ "$3" = cold ] && drop_caches
        listed=$(smaller "$listed" \
            "$(cd "$tree" && seconds sh -c "'$list' --quiet --json -j $jobs . >'$work/out.jsonl'")")
        [ "$3" = cold ] && drop_caches
        floored=$(smaller "$floored" "$(cd "$tree" && "$floor" "$jobs" "$work/names" 2>/dev/null)")
        if [ "$3" = cold ]; then
            break
        fi
    done
    printf '%-22s %3s jobs: brindal-list %7.2f s, read floor %7.2f s, ratio %.2f\n' \
        "$1" "$jobs" "$listed" "$floored" "$(echo "$listed / $floored" | bc -l)"
}

# A first pass fills the page cache.
(cd "$tree" && "$floor" "$cores" "$work/names" >/dev/null 2>&1)
compare "warm cache" 1 warm
compare "warm cache" "$cores" warm
if drop_caches; then
    compare "cold cache" 1 cold
    compare "cold cache" "$cores" cold
else
    echo "cold cache: not measured (the page cache can be dropped only as root)"
fi

peak() { # names-file: peak resident KB of listing the names
    (cd "$tree" && /usr/bin/time -f %M "$list" --quiet --json --from "$1" -0 2>&1 >/dev/null |
        tail -1)
}
head -z -n 10000 "$work/names" >"$work/names-10k"
: >"$work/names-1m"
while [ "$(tr -cd '\0' <"$work/names-1m" | wc -c)" -lt 1000000 ]; do
    cat "$work/names-10k" >>"$work/names-1m"
done
head -z -n 1000000 "$work/names-1m" >"$work/names-1m.cut" && mv "$work/names-1m.cut" "$work/names-1m"
echo "peak memory, 10,000 names:    $(($(peak "$work/names-10k") / 1024)) MB"
echo "peak memory, 1,000,000 names: $(($(peak "$work/names-1m") / 1024)) MB"
