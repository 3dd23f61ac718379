#!/usr/bin/env bash
# Installs the Debian packages Brindal needs, on Debian 12 and 13 alike, and never removes,
# replaces or downgrades an installed package to do so.
#   scripts/install-deps.sh run       building and running: no sound server (the desktop's own
#                                     plays the music) and no test tools
#   scripts/install-deps.sh package   the same, and what packing the Debian package needs
#   scripts/install-deps.sh test      everything the tests, fuzzing and benchmarks need
#   scripts/install-deps.sh windows   building the Windows program and its packages
#                                     (scripts/package-windows.sh) and running them under Wine
# For the tests, PulseAudio's own server is installed only where that removes nothing: on a
# desktop with PipeWire's audio (GNOME's) it would replace the desktop's sound, so it is left
# out and the tests that need it say so and do not run.
set -euo pipefail
source "$(dirname "$0")/apt.sh"

build=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libfluidsynth-dev libasound2-dev
    # Qt's native handles: the Wayland display that the busy pointer flushes, and the file
    # chooser's parent on Wayland through the xdg-foreign protocol
    qt6-base-private-dev libwayland-dev wayland-protocols
    # brindal-list's options (header-only, so the Windows build uses the same headers)
    libcli11-dev
)
# libfluidsynth-dev takes the development files of either JACK, whose libraries cannot be
# installed together. apt's own choice, JACK1's, would remove JACK2's library, which GStreamer's
# good plugins and FFmpeg's libavdevice bring onto every desktop: the files of the JACK that is
# installed, and JACK2's, Debian's default, where none is.
build+=("$(apt_pick_installed libjack-jackd2-0:libjack-jackd2-dev libjack0:libjack-dev)")
# A General MIDI soundfont for the synthesizer, Qt's Wayland plugin, and DejaVu Sans, which draws
# every mark the result list shows for controls and line breaks.
run=(timgm6mb-soundfont qt6-wayland fonts-dejavu-core)
# dpkg-shlibdeps works out the package's library dependencies (with `file`), dpkg-buildflags
# gives Debian's hardening flags.
package=(dpkg-dev file)
test=(
    git clang-format-19 lintian
    libgtest-dev libgmock-dev
    xvfb xdotool libx11-dev libxfixes-dev pulseaudio-utils
    # the sound tests' private PipeWire stack, and the latency benchmark's plain client
    pipewire pipewire-bin wireplumber pipewire-pulse dbus-daemon libpulse-dev
    # fuzzing: clang with its sanitizer runtimes, whichever version the release's clang is
    clang libclang-rt-dev strace
    desktop-file-utils appstream
    # the Wayland test: a compositor; the file chooser tests: the desktop portal and its GTK
    # chooser; both read the window through the accessibility bus on a private session bus
    weston xdg-desktop-portal xdg-desktop-portal-gtk libglib2.0-bin at-spi2-core python3-pyatspi
    # the tests' own portal, on the same bus, and a compositor that offers xdg-foreign
    python3-gi sway
    # brindal-list's shards under a distributed engine: Dask's scheduler and workers
    python3-distributed
    # Qt's GTK theme, which Qt's GUI library recommends and desktops therefore have: the window
    # is tested with it as well
    qt6-gtk-platformtheme
    # a compressed (SF3) soundfont, whose samples the synthesizer decodes on several threads at
    # once: its start is tested under memory limits (the program itself goes on preferring the
    # SF2 soundfont above)
    fluidr3mono-gm-soundfont
)
# The cross compiler; Meson, which GLib builds with, and the tools of its build and Qt's; the
# installer's maker, zip, and the soundfont that goes with the Windows program; Wine, the private
# X server and the sound server's client tools, which the Windows tests run the program with.
windows=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix meson ninja-build cmake pkg-config
    dpkg-dev qt6-base-dev qt6-base-dev-tools nsis zip timgm6mb-soundfont
    wine64 wine googletest xvfb xdotool pulseaudio-utils
)

case ${1:-} in
run) apt_install "${build[@]}" "${run[@]}" ;;
package) apt_install "${build[@]}" "${run[@]}" "${package[@]}" ;;
test)
    apt_install "${build[@]}" "${run[@]}" "${package[@]}" "${test[@]}"
    if apt_installs_cleanly pulseaudio; then
        apt_install pulseaudio
    else
        echo "Not installing pulseaudio: apt would have to remove installed packages (the" \
            "desktop's own sound server) for it; the tests on PulseAudio's server will not run."
    fi
    ;;
windows) apt_install "${windows[@]}" ;;
*)
    echo "usage: $0 run|package|test|windows" >&2
    exit 2
    ;;
esac
