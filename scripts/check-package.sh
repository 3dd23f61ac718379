#!/usr/bin/env bash
# Builds the Debian packages, brindal and brindal-list (scripts/package.sh), and has lintian
# check each: no error and no warning at lintian's default level. With --install, then installs
# both with apt (which removes nothing to do so), starts the installed program offscreen and
# runs the installed brindal-list; meant for a machine or root made for testing, such as the
# Debian roots of scripts/test-debian-root.sh.
#   scripts/check-package.sh [--install]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/apt.sh
scripts/package.sh
shopt -s nullglob
debs=(build/package/brindal_*.deb build/package/brindal-list_*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 2 ] || { echo "expected brindal and brindal-list packages: ${debs[*]}" >&2; exit 1; }

for deb in "${debs[@]}"; do
    echo "lintian $(lintian --version | awk '{print $2}') on $(basename "$deb"):"
    # Tags below warnings are shown but pass.
    lintian --display-info --fail-on error,warning "$deb"
done
echo "lintian: no error, no warning"

[ "${1:-}" = --install ] || exit 0
apt_get install -y --no-install-recommends --no-remove "${debs[@]/#/./}"
brindal-list --version
echo "the installed package's brindal-list runs"
# The program starts and keeps running until it is ended; it is ended by its process id.
log=$(mktemp)
runtime=$(mktemp -d)
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime brindal >"$log" 2>&1 &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    echo "the installed brindal ended by itself, status $status:" >&2
    cat "$log" >&2
    exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
[ ! -s "$log" ] || { echo "the installed brindal printed:"; cat "$log"; }
rm -rf "$log" "$runtime"
echo "the installed package's brindal started offscreen"
