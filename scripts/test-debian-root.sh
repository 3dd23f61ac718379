#!/usr/bin/env bash
# Tests Brindal on Debian 12 or 13 as a desktop has it, from a Debian 12 or 13 machine: makes a
# root of that release with debootstrap (minbase, from the Debian mirror apt already uses here,
# and nothing else from the network), installs there first what a GNOME desktop brings that
# the set-up meets (PipeWire's desktop audio, GStreamer's good plugins and FFmpeg's libavdevice,
# which bring JACK2's library, Qt's GTK theme, gvfs and GNOME's portal backend), then runs the
# project's own set-up and shows that it removed, replaced or downgraded nothing
# (build/debian<N>/packages-before.txt and packages-after.txt) and chose JACK2's files, then
# the warnings-as-errors build with all its tests, and builds the package, has lintian check
# it, installs it and starts it.
#   scripts/test-debian-root.sh 12|13
# Needs root; uses sudo when not run as root. The root's mounts live in a mount namespace of
# their own and its processes in a PID namespace of their own, so that nothing of it outlives
# the run; the root itself is made afresh each time in build/debian<N>/root, and kept after
# the run only when it failed. The packages fetched and the compiler's cache are kept for later
# runs, and for every clone, in /var/cache/brindal-roots; a run without them makes them.
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
12) release=bookworm ;;
13) release=trixie ;;
*)
    echo "usage: $0 12|13" >&2
    exit 2
    ;;
esac
number=$1
if [ "$(id -u)" -ne 0 ]; then
    exec sudo BRINDAL_JOBS="${BRINDAL_JOBS:-}" "$0" "$@"
fi
source scripts/apt.sh
apt_install debootstrap git

work=$PWD/build/debian$number
root=$work/root
cache=/var/cache/brindal-roots/$release
started=$SECONDS

# The mirror that serves this machine's own release.
source /etc/os-release
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' |
    awk -v release="$VERSION_CODENAME" '$2 == release { print $1; exit }')
[ -n "$mirror" ] || { echo "no Debian mirror for $VERSION_CODENAME in apt's sources" >&2; exit 1; }
echo "Debian $number root from $mirror"

# A root left by an earlier run holds no mounts (they ended with its namespace); never delete
# across one all the same.
if [ -e "$root" ]; then
    if findmnt -rn -o TARGET | grep -q "^$root"; then
        echo "something is mounted under $root; not removing it" >&2
        exit 1
    fi
    rm -rf --one-file-system "$root"
fi
mkdir -p "$work" "$cache/debootstrap" "$cache/archives" "$cache/ccache"
# Runs of one release from two clones share the cache, whose archives apt locks without
# waiting: one run at a time, and a run that holds it for an hour is not waited on.
exec {cache_lock}>"$cache/lock"
flock --timeout 3600 "$cache_lock" ||
    { echo "another run has held $cache/lock for an hour; stopping" >&2; exit 1; }
# debootstrap mounts /proc and /sys in the root while it works: in a namespace of their own too.
unshare --mount --propagation private \
    debootstrap --variant=minbase --cache-dir="$cache/debootstrap" "$release" "$root" \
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
cp scripts/debian-root-inside.sh "$root/srv/inside.sh"

unshare --mount --pid --fork --propagation private bash -c '
set -euo pipefail
root=$1
archives=$2
unmount() { umount -R "$root/proc" "$root/sys" "$root/dev" "$root/run" \
    "$root/var/cache/apt/archives" "$root/var/cache/ccache" 2>/dev/null || true; }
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
# Packages fetched and objects compiled once serve later runs.
mount --bind "$archives" "$root/var/cache/apt/archives"
mkdir -p "$root/var/cache/ccache"
mount --bind "$5" "$root/var/cache/ccache"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM=dumb BRINDAL_JOBS="$3" BRINDAL_DEBIAN="$4" bash /srv/inside.sh
' bash "$root" "$cache/archives" "${BRINDAL_JOBS:-}" "$number" "$cache/ccache" {cache_lock}>&- &&
    status=0 ||
    status=$?

cp "$root"/srv/packages-*.txt "$root"/srv/setup.log "$work/" 2>/dev/null || true
# A root that failed stays for a look until the next run; one that passed goes now.
if [ "$status" -eq 0 ] && ! findmnt -rn -o TARGET | grep -q "^$root"; then
    rm -rf --one-file-system "$root"
fi
echo "Debian $number stage: $((SECONDS - started)) s in all, status $status"
exit "$status"
