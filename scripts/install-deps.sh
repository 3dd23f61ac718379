#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Brindal need.
# Runs apt-get only when something is missing; uses sudo when not run as root.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev libfluidsynth-dev
    # packaging: dpkg-shlibdeps works out the package's library dependencies
    dpkg-dev
    # run: a General MIDI soundfont for the synthesizer
    timgm6mb-soundfont
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb x11-utils xdotool libx11-dev libxfixes-dev pulseaudio pulseaudio-utils sox
    clang libclang-rt-14-dev strace
    desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
