#!/usr/bin/env bash
# Builds a Release tree and times the scan on generated 1, 10 and 100 MB files beside a plain
# memchr pass over the same bytes; prints MB/s, the ratio and each run's peak memory. Then times
# "Scan File" in the real window (offscreen) on a sparse 4 GiB file, 2 GB of distinct texts,
# 1 GB of one text repeated and 1 GB rich in 0xFF: time beside memchr, lines listed, memory
# before the scan and at its peak.
# Each generated file (up to 2 GB, one at a time) goes to a temporary folder, or to $1, and is
# deleted once measured.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target scan_bench window_scan_bench
build/bench/bench/scan/scan_bench "$@"
echo
build/bench/bench/window_scan/window_scan_bench "$@"
