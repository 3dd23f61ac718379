#!/usr/bin/env bash
# Builds a Release tree and times launch to first paint of brindal beside a minimal Qt window,
# offscreen and on a private Xvfb: the medians of ROUNDS starts (15 by default), their ratio and
# the peak memory of each.
#   scripts/bench-startup.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target startup_bench
bash tests/support/run_on_private_display.sh build/bench/bench/startup/startup_bench "$@"
