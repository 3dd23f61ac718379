#!/usr/bin/env bash
# Makes docs/screenshot.png, the picture in the README and the AppStream metainfo: the real
# window after "Get file", "Midi file" and "Scan File" on desktop/screenshot.mid (a short
# three-track piece with a title, texts (one of them broken over two lines), tempo, time and key
# signature and two instrument names), drawn by a private X server that is stopped again
# afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

build=build/screenshot
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target brindal_screenshot

source tests/support/private_display.sh
work=$(mktemp -d)
runtime_dir=$work/runtime
mkdir -m 0700 "$runtime_dir"
cleanup() {
    stop_private_display
    rm -rf "$work"
}
trap cleanup EXIT
start_private_display "$work"

mkdir -p docs
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime_dir" \
    "$build/desktop/brindal_screenshot" desktop/screenshot.mid docs/screenshot.png
echo "wrote docs/screenshot.png"
