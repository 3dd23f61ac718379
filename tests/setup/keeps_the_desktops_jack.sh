#!/usr/bin/env bash
# Run as root after the set-up in a throwaway root that holds a desktop's JACK2 library (by
# scripts/debian-root-inside.sh): the set-up chose JACK2's development files, and an install
# that would remove that library is refused in one sentence that names what apt wanted to
# remove, with every package left as it was.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
source scripts/apt.sh
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
installed() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' | sort
}

[ -z "$(apt_missing libjack-jackd2-dev)" ] || fail "the set-up did not install libjack-jackd2-dev"
[ -n "$(apt_missing libjack-dev)" ] || fail "the set-up installed libjack-dev"

# JACK1's development files need JACK1's library, which cannot stand beside JACK2's.
apt_lists_updated=yes
before=$(installed)
said=$(apt_install libjack-dev 2>&1) && status=0 || status=$?
after=$(installed)
echo "asked for libjack-dev, the set-up said: $said"
[ "$status" -ne 0 ] || fail "the install that removes JACK2's library succeeded"
[ "$(printf '%s\n' "$said" | wc -l)" -eq 1 ] || fail "it said more than one line"
[[ "$said" == *"Nothing was installed or changed"* ]] || fail "it did not say that nothing changed"
[[ "$said" =~ [\ ,]libjack-jackd2-0[\ ,.] ]] || fail "it did not name libjack-jackd2-0"
[ "$before" = "$after" ] || fail "the packages changed: $(diff <(echo "$before") <(echo "$after"))"
[ "$failed" -eq 0 ] && echo "the set-up keeps the desktop's JACK2 and refuses what would remove it"
exit "$failed"
