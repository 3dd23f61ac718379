#!/usr/bin/env bash
# Tests Brindal on Debian 13 from a Debian 12 (or 13) machine: makes a Debian 13 root with
# debootstrap (minbase, from the Debian mirror apt already uses here, and nothing else from the
# network), installs PipeWire's desktop audio, gvfs and GNOME's portal backend in it first, as a
# GNOME desktop has them, then runs the project's own set-up there and shows that it removed,
# replaced or downgraded nothing (build/debian13/packages-before.txt and packages-after.txt),
# then the warnings-as-errors build with all its tests, and builds the package, has lintian
# check it, installs it and starts it.
# Needs root; uses sudo when not run as root. The root's mounts live in a mount namespace of
# their own and its processes in a PID namespace of their own, so that nothing of it outlives
# the run; the root itself is made afresh each time in build/debian13/root.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    exec sudo BRINDAL_JOBS="${BRINDAL_JOBS:-}" "$0" "$@"
fi
source scripts/apt.sh
apt_install debootstrap git

release=trixie
work=$PWD/build/debian13
root=$work/root
started=$SECONDS

# The mirror that serves this machine's own release.
source /etc/os-release
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' |
    awk -v release="$VERSION_CODENAME" '$2 == release { print $1; exit }')
[ -n "$mirror" ] || { echo "no Debian mirror for $VERSION_CODENAME in apt's sources" >&2; exit 1; }
echo "Debian 13 root from $mirror"

# A root left by an earlier run holds no mounts (they ended with its namespace); never delete
# across one all the same.
if [ -e "$root" ]; then
    if findmnt -rn -o TARGET | grep -q "^$root"; then
        echo "something is mounted under $root; not removing it" >&2
        exit 1
    fi
    rm -rf --one-file-system "$root"
fi
mkdir -p "$work/debootstrap-cache" "$work/apt-archives"
# debootstrap mounts /proc and /sys in the root while it works: in a namespace of their own too.
unshare --mount --propagation private \
    debootstrap --variant=minbase --cache-dir="$work/debootstrap-cache" "$release" "$root" \
    "$mirror" >"$work/debootstrap.log" 2>&1 || { tail -20 "$work/debootstrap.log"; exit 1; }
echo "debootstrap: $((SECONDS - started)) s"

cp /etc/resolv.conf "$root/etc/resolv.conf"
# No service starts inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 0755 "$root/usr/sbin/policy-rc.d"
# The sources as they are now, committed or not, without what is built or ignored.
mkdir -p "$root/srv/brindal"
git ls-files -z --cached --others --exclude-standard | tar -cf - --null -T - |
    tar -xf - -C "$root/srv/brindal"
cp scripts/debian13-inside.sh "$root/srv/inside.sh"

unshare --mount --pid --fork --propagation private bash -c '
set -euo pipefail
root=$1
archives=$2
unmount() { umount -R "$root/proc" "$root/sys" "$root/dev" "$root/run" \
    "$root/var/cache/apt/archives" 2>/dev/null || true; }
trap unmount EXIT
mount -t proc proc "$root/proc"
mount -t sysfs -o ro sysfs "$root/sys"
# A /dev of its own: the few plain devices, FUSE (which gvfs mounts with), a fresh
# pseudo-terminal instance and shared memory; no sound card, no input device, no display.
mount -t tmpfs -o mode=0755,nosuid dev "$root/dev"
for device in null zero full random urandom tty fuse; do
    [ -e "/dev/$device" ] || continue
    touch "$root/dev/$device"
    mount --bind "/dev/$device" "$root/dev/$device"
done
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
ln -s /proc/self/fd "$root/dev/fd"
mount -t tmpfs -o mode=0755 run "$root/run"
# Packages fetched once serve later runs.
mount --bind "$archives" "$root/var/cache/apt/archives"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM=dumb BRINDAL_JOBS="$3" bash /srv/inside.sh
' bash "$root" "$work/apt-archives" "${BRINDAL_JOBS:-}" && status=0 || status=$?

cp "$root"/srv/packages-*.txt "$root"/srv/setup.log "$work/" 2>/dev/null || true
echo "Debian 13 stage: $((SECONDS - started)) s in all, status $status"
exit "$status"
