#!/usr/bin/env bash
# Drives the real window through a thousand (or the given number of) cycles of "Get file",
# "Midi file", "Scan File" and "Stop Play" with the real player on a private PulseAudio null
# sink, and prints resident memory, open files and threads at the start, every hundred cycles
# and at the end; it fails when open files or threads grow.
# Usage: scripts/soak.sh [CYCLES]
set -euo pipefail
cd "$(dirname "$0")/.."
cycles=${1:-1000}
cmake -S . -B build/soak -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/soak --target soak_window
QT_QPA_PLATFORM=offscreen build/soak/tests/soak/soak_window "$cycles"
