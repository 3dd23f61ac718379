#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS]    (default 60 seconds a target)
# Seeds come from the scanner's test fixtures; what a run learns is kept in build/fuzz/corpus/ for
# the next one. A finding stops the run with a failure and leaves its input in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRINDAL_FUZZ=ON -DBRINDAL_TESTS=OFF >/dev/null
cmake --build build/fuzz

seeds=tests/scanner/fixtures
mkdir -p build/fuzz/findings
for target in build/fuzz/fuzz/*_fuzz; do
    name=$(basename "$target")
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    find "$seeds" -maxdepth 1 -name '*.mid' -exec cp -n {} "$corpus/" \;
    echo "== $name for ${seconds}s"
    "$target" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix=build/fuzz/findings/"$name"- -print_final_stats=1 2>build/fuzz/"$name".log ||
        { tail -40 build/fuzz/"$name".log; echo "$name: finding saved in build/fuzz/findings/"; exit 1; }
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|cov:' build/fuzz/"$name".log | tail -3
done
