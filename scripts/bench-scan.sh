#!/usr/bin/env bash
# Builds a Release tree and times the scan on generated 1, 10 and 100 MB files beside a plain
# memchr pass over the same bytes; prints MB/s, the ratio and each run's peak memory.
# Each generated file (up to about 100 MB, one at a time) goes to a temporary folder, or to $1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target scan_bench
build/bench/bench/scan/scan_bench "$@"
