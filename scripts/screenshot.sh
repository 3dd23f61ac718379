#!/usr/bin/env bash
# Makes docs/screenshot.png, the picture in the README and the AppStream metainfo: the real
# window after "Get file", "Midi file" and "Scan File" on desktop/screenshot.mid (a short
# three-track piece with a title, texts, tempo, time and key signature and two instrument
# names), drawn by a private X server that is stopped again afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/screenshot
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target brindal_screenshot

display_file=$(mktemp)
runtime_dir=$(mktemp -d)
xvfb_pid=
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$display_file" "$runtime_dir"
}
trap stop_xvfb EXIT

# The server picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    grep -q '^[0-9][0-9]*$' "$display_file" && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$display_file" || { echo "Xvfb did not report a display" >&2; exit 1; }

mkdir -p docs
DISPLAY=":$(head -n 1 "$display_file")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime_dir" \
    "$build/desktop/brindal_screenshot" desktop/screenshot.mid docs/screenshot.png
echo "wrote docs/screenshot.png"
