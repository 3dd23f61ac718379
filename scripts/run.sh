#!/usr/bin/env bash
# Installs what is missing, builds Brindal and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDAL_TESTS=OFF
cmake --build build/release --target brindal
exec build/release/src/app/brindal
