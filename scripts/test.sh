#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: once in a
# warnings-as-errors build, once under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer (the soak test runs shortened in both); then
# runs each fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)

echo "== format (the project's .clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

echo "== build (warnings as errors)"
cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDAL_WERROR=ON
cmake --build build/check -j "$jobs"
ctest --test-dir build/check --output-on-failure -j "$jobs"

echo "== build (address and undefined-behaviour sanitizers)"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRINDAL_WERROR=ON -DBRINDAL_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
# Leaks fail the run too, apart from the libraries' own one-time allocations listed in the file.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== fuzzing (a bounded run of each target)"
scripts/fuzz.sh 60
scripts/test-windows.sh
