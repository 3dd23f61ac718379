#!/usr/bin/env bash
# Runs a test program on a private X server of its own, stopped again afterwards.
# Usage: run_on_private_display.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

# Listing a GoogleTest program's tests shows no window.
if [[ " $* " == *" --gtest_list_tests "* ]]; then
    exec "$@"
fi

source "$(dirname "$0")/private_display.sh"

work=$(mktemp -d)
cleanup() {
    stop_private_display
    rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work"
mkdir -m 700 "$work/runtime"
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" "$@"
