#!/usr/bin/env bash
# The set-up's pick among alternatives, on this machine's own packages and apt's dry runs only
# (nothing is installed or removed): the JACK development files that go with the JACK library
# installed, or JACK2's where none is, and the removals apt would make for the other ones.
#   picks_the_installed_jack.sh APT_SH
set -uo pipefail
source "$1"
failed=0
expect() {
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: got '$2', expected '$3'"
        failed=1
    fi
}

# dpkg is installed wherever apt is; the other names are no packages at all.
expect "the first pair whose library is installed" \
    "$(apt_pick_installed no-such-library:first dpkg:second dpkg:third)" second
expect "none installed: the first pair" \
    "$(apt_pick_installed no-such-library:first no-such-other:second)" first

jack=$(apt_pick_installed libjack-jackd2-0:libjack-jackd2-dev libjack0:libjack-dev)
if [ -z "$(apt_missing libjack-jackd2-0)" ]; then
    expect "JACK2's library installed" "$jack" libjack-jackd2-dev
    library=libjack-jackd2-0 other=libjack-dev
elif [ -z "$(apt_missing libjack0)" ]; then
    expect "JACK1's library installed" "$jack" libjack-dev
    library=libjack0 other=libjack-jackd2-dev
else
    expect "no JACK installed" "$jack" libjack-jackd2-dev
    library=
fi
echo "JACK development files picked here: $jack"

# The other JACK's files would cost the installed library: apt's dry run says so, and the
# set-up reads it.
if [ -n "$library" ]; then
    removed=$(apt_removals "$other" | tr '\n' ' ')
    echo "apt would remove for $other: $removed"
    [[ " $removed " == *" $library "* ]] ||
        { echo "FAIL: $library is not among the removals for $other"; failed=1; }
    expect "removals for the picked files" "$(apt_removals "$jack")" ""
fi
exit "$failed"
