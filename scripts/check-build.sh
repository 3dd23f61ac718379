#!/usr/bin/env bash
# Builds Brindal with its tests in BUILD_DIR, warnings as errors, and runs every test, as many
# at a time as there are processors, or BRINDAL_JOBS.
#   scripts/check-build.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=${BRINDAL_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDAL_WERROR=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
