#!/usr/bin/env bash
# Builds the core (the libraries without Qt or libfluidsynth, their tests and scan_dump) for
# 64-bit Windows with the mingw-w64 cross compiler and runs its tests under Wine, scan_dump beside
# the build machine's own among them. Then builds the whole program and its packages
# (scripts/package-windows.sh) and the window's own tests, and runs those under Wine on a
# private X server (tests/windows/window_tests.sh), and the packages there with a private
# PulseAudio server too (tests/windows/packaged_program.sh). Installs the cross compiler and
# Wine first when they are missing (never removing a package), with sudo when not run as root.
# For the core's tests Wine keeps its prefix in build/windows, made on the first run and reused,
# and its own home folder there; they need no display, and its server is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

# The cross compiler, Wine, the GoogleTest sources the Windows tests are built from, and what
# the whole program and its packages are built and tried with.
scripts/install-deps.sh windows

jobs=${BRINDAL_JOBS:-$(nproc)}
echo "== the core for Windows (mingw-w64), its tests under Wine"
# The build machine's scan_dump, which the Windows one must print the same bytes as.
cmake -S . -B build/core -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDAL_WERROR=ON \
    -DBRINDAL_CORE_ONLY=ON >/dev/null
cmake --build build/core -j "$jobs" --target scan_dump

cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDAL_WERROR=ON -DBRINDAL_CORE_ONLY=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine)" \
    -DBRINDAL_HOST_SCAN_DUMP="$PWD/build/core/tests/scanner/scan_dump" >/dev/null
cmake --build build/windows -j "$jobs"

# The whole program, against the libraries built from Debian's sources (from their cache after
# the first run), packed as a user downloads it. Building those libraries takes some 27
# processor-minutes (under 14 minutes on two processors): on a machine of fewer than four
# processors without them cached, the stage stops after the core, so that the whole test
# command keeps within its time there.
whole_program=yes
if ! scripts/windows-deps.sh --cached && [ "$(nproc)" -lt 4 ]; then
    whole_program=
fi
if [ -n "$whole_program" ]; then
    scripts/package-windows.sh
    # The window's own tests, against the same libraries.
    deps=$PWD/build/windows-deps
    PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig cmake -S . -B build/windows-window-tests -G Ninja \
        --toolchain cmake/mingw-w64-x86_64.cmake -DBRINDAL_WINDOWS_DEPS="$deps" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDAL_WERROR=ON \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine)" >/dev/null
    cmake --build build/windows-window-tests -j "$jobs"
fi

# Wine quiet, with a prefix and a home folder of its own, so that it touches nothing of the
# user's; no display, no menu entries, and no offer to install .NET or a browser.
export WINEPREFIX=$PWD/build/windows/wine-prefix HOME=$PWD/build/windows/home WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
export DISPLAY= WAYLAND_DISPLAY=
mkdir -p "$HOME"
trap 'wineserver -k 2>/dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix (once)"
    wineboot --init >build/windows/wineboot.log 2>&1
fi
ctest --test-dir build/windows --output-on-failure -j "$jobs"
wineserver -k 2>/dev/null || true
if [ -z "$whole_program" ]; then
    echo "== note: the whole program for Windows was not built: its libraries are not in the" \
        "cache, and building them takes some 27 processor-minutes (under 14 minutes on two);" \
        "scripts/package-windows.sh builds and keeps them, and this stage then runs it all"
    echo "The Windows stage took $(($(date +%s) - started)) s."
    exit 0
fi

echo "== the window's own tests for Windows, under Wine on a private X server"
tests/windows/window_tests.sh build/windows-window-tests "$deps" build/windows-window-tests/run

echo "== the Windows packages under Wine: the portable folder plays, the installer installs"
tests/windows/packaged_program.sh build/windows-package/brindal-*-windows-x64.zip \
    build/windows-package/brindal-*-windows-x64-setup.exe build/windows-package-test
echo "The Windows stage took $(($(date +%s) - started)) s."
