#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Brindal need.
# Runs apt-get only when something is missing; uses sudo when not run as root.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev libfluidsynth-dev libasound2-dev
    # the file chooser's parent on Wayland: Qt's native handles and the xdg-foreign protocol
    qt6-base-private-dev libwayland-dev wayland-protocols
    # packaging: dpkg-shlibdeps works out the package's library dependencies
    dpkg-dev
    # run: a General MIDI soundfont for the synthesizer, Qt's Wayland plugin, and DejaVu Sans,
    # which draws every mark the result list shows for controls and line breaks
    timgm6mb-soundfont qt6-wayland fonts-dejavu-core
    # tests and benchmarks
    libgtest-dev libgmock-dev
    xvfb xdotool libx11-dev libxfixes-dev pulseaudio pulseaudio-utils
    # the sound tests' private PipeWire stack, and the latency benchmark's plain client
    pipewire pipewire-bin wireplumber pipewire-pulse dbus-daemon libpulse-dev
    clang libclang-rt-14-dev strace
    desktop-file-utils appstream
    # the Wayland test: a compositor; the file chooser tests: the desktop portal and its GTK
    # chooser; both read the window through the accessibility bus on a private session bus
    weston xdg-desktop-portal xdg-desktop-portal-gtk libglib2.0-bin at-spi2-core python3-pyatspi
    # the tests' own portal, on the same bus, and a compositor that offers xdg-foreign
    python3-gi sway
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
