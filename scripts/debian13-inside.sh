#!/usr/bin/env bash
# Run by scripts/test-debian13.sh inside the Debian 13 root, as root: the steps of a user who
# tries Brindal on a GNOME desktop, with each step's time.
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

# PipeWire's desktop audio, as gnome-core depends on it, and the parts of a GNOME desktop that
# the tests must keep out of their own folders and sessions: gvfs with its FUSE mount, and
# GNOME's portal backend.
step "a GNOME desktop's audio, gvfs and portal backend"
apt-get update >/dev/null
apt-get install -y --no-install-recommends pipewire-audio gvfs-fuse xdg-desktop-portal-gnome \
    >/dev/null
installed >/srv/packages-before.txt

step "the project's set-up"
cd /srv/brindal
# apt's own output goes to a log; what the set-up says of its choices is shown.
scripts/install-deps.sh test >/srv/setup.log 2>&1 || { tail -40 /srv/setup.log; exit 1; }
grep -E '^(Installing|Not installing)' /srv/setup.log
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

step "build (warnings as errors) and all tests"
scripts/check-build.sh build/check

step "the Debian package: lintian, installed, started"
scripts/check-package.sh --install
step "done"
