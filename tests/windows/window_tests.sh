#!/usr/bin/env bash
# Runs the window's own tests, built for Windows, under Wine on a private X server: Qt shows the
# window on its Windows platform, which Wine draws there. The DLLs come from the folders they
# were built in: Qt's and the compiler's runtime.
# Usage: window_tests.sh BUILD DEPS WORK  (BUILD: the Windows build with the tests; DEPS: the
# libraries' folder; WORK: a folder of the run's own, made afresh)
set -euo pipefail
build=$1
deps=$(realpath "$2")
work=$3
source "$(dirname "$0")/../support/private_display.sh"
source "$(dirname "$0")/../support/private_wine.sh"

begin_private_wine "$work"
start_private_display "$work" || exit 1
timeout 120 wineboot --init >"$work/wineboot.log" 2>&1

windows_name() { echo "Z:${1//\//\\}"; }
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
threads=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
WINEPATH="$(windows_name "$deps/bin");$(windows_name "$runtime");$(windows_name "$threads")"
QT_PLUGIN_PATH=$(windows_name "$deps/plugins")
export WINEPATH QT_PLUGIN_PATH
# Windows has one clipboard for the whole desktop, which every test program under this Wine
# shares: the tests that copy run one at a time, after the rest.
copying='ResultListTest\.(CtrlCCopies|ContextMenuOffersCopy)'
ctest --test-dir "$build" --output-on-failure -j "${BRINDAL_JOBS:-$(nproc)}" --timeout 120 \
    -E "$copying"
ctest --test-dir "$build" --output-on-failure --timeout 120 -R "$copying"
