#!/usr/bin/env bash
# Run by scripts/test-debian-root.sh inside the Debian root (BRINDAL_DEBIAN: 12 or 13), as
# root: the steps of a user who tries Brindal on a GNOME desktop, with each step's time.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
step() {
    echo "-- $1 (after $SECONDS s)"
}
# The packages installed, with their versions; one removed but for its configuration files
# counts as gone.
installed() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture} ${Version}\n' |
        awk '$1 == "ii" { print $2, $3 }' | sort
}

# The root is thrown away after the run: dpkg need not sync each file it unpacks to the disk,
# nor man-db index the manual pages after each install. Neither changes what is installed.
echo force-unsafe-io >/etc/dpkg/dpkg.cfg.d/unsafe-io
echo 'man-db man-db/auto-update boolean false' | debconf-set-selections

# What a GNOME desktop brings that the set-up meets: PipeWire's desktop audio as gnome-core
# depends on it; GStreamer's good plugins and FFmpeg's libavdevice (whichever version the
# release has), which bring JACK2's library; Qt's GTK theme, which Qt's GUI library
# recommends; and the parts that the tests must keep out of their own folders and sessions,
# gvfs with its FUSE mount and GNOME's portal backend.
step "Debian $BRINDAL_DEBIAN: a GNOME desktop's audio, media libraries, Qt theme, gvfs and portal backend"
apt-get update >/dev/null
avdevice=$(apt-cache pkgnames libavdevice | grep -xE 'libavdevice[0-9]+' | sort -V | tail -n 1)
[ -n "$avdevice" ] || { echo "no libavdevice in this release's lists" >&2; exit 1; }
apt-get install -y --no-install-recommends --no-remove pipewire-audio pipewire-pulse wireplumber \
    gstreamer1.0-plugins-good "$avdevice" qt6-gtk-platformtheme gvfs-fuse \
    xdg-desktop-portal-gnome >/dev/null
dpkg-query -W libjack-jackd2-0 >/dev/null ||
    { echo "the desktop's packages did not bring JACK2's library" >&2; exit 1; }
installed >/srv/packages-before.txt

step "the project's set-up"
cd /srv/brindal
# apt's own output goes to a log; what the set-up says of its choices is shown.
scripts/install-deps.sh test >/srv/setup.log 2>&1 || { tail -40 /srv/setup.log; exit 1; }
grep -E '^(Installing|Not installing|Nothing was)' /srv/setup.log
installed >/srv/packages-after.txt
# Every package there before is there after, at the same version or a newer one.
changed=0
while read -r package version; do
    now=$(awk -v p="$package" '$1 == p { print $2 }' /srv/packages-after.txt)
    if [ -z "$now" ]; then
        echo "the set-up removed $package" >&2
        changed=1
    elif dpkg --compare-versions "$now" lt "$version"; then
        echo "the set-up downgraded $package from $version to $now" >&2
        changed=1
    fi
done </srv/packages-before.txt
[ "$changed" -eq 0 ] || exit 1
echo "packages: $(wc -l </srv/packages-before.txt) before the set-up, $(wc -l </srv/packages-after.txt) after, none removed or downgraded"
bash tests/setup/keeps_the_desktops_jack.sh
# The packages fetched are kept for later runs; those that the mirror no longer has go.
apt-get autoclean >/dev/null

step "the compiler cache that later runs share"
# Installed after the check of the set-up: it is the tests' own, not the user's.
apt-get install -y --no-install-recommends --no-remove ccache >/dev/null
export CCACHE_DIR=/var/cache/ccache CCACHE_MAXSIZE=2G
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache

step "build (warnings as errors) and all tests"
scripts/check-build.sh build/check

step "the Debian package: lintian, installed, started"
scripts/check-package.sh --install
ccache --show-stats || true
step "done"
