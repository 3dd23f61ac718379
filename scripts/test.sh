#!/usr/bin/env bash
# Installs what is missing, then runs every check, one stage after another:
#   format          clang-format 19 over the sources, against the project's .clang-format
#   build           a warnings-as-errors build and all its tests
#   package         the Debian package, checked by lintian
#   sanitizers      every test again under AddressSanitizer, LeakSanitizer and
#                   UndefinedBehaviorSanitizer (the soak test runs shortened in both runs)
#   fuzzing         each fuzz target for a minute
#   debian12        a Debian 12 root made with debootstrap, with what a GNOME desktop brings
#   debian13        (PipeWire's desktop audio, GStreamer, libavdevice with JACK2's library, Qt's
#                   GTK theme), and the same on Debian 13: the set-up, which must remove nothing,
#                   the warnings-as-errors build and all tests, the package installed there and
#                   started (needs root or sudo; scripts/test-debian-root.sh 12|13)
#   windows         the core cross-built for Windows, its tests run under Wine; the whole
#                   program and its packages built, and played and installed under Wine
#                   (scripts/test-windows.sh)
# BRINDAL_STAGES="build package" runs only the stages named; BRINDAL_JOBS caps the builds' and
# the tests' parallel jobs (the number of processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=${BRINDAL_JOBS:-$(nproc)}
stages=${BRINDAL_STAGES:-format build package sanitizers fuzzing debian12 debian13 windows}

wanted() { [[ " $stages " == *" $1 "* ]]; }

if ! command -v pulseaudio >/dev/null; then
    echo "== note: PulseAudio's server is not installed; the tests on it are skipped"
fi
if ! dpkg-query -W -f='${Status}\n' libjack-jackd2-0 2>/dev/null | grep -q ' installed$'; then
    echo "== note: JACK2's library (libjack-jackd2-0), which desktops have, is not installed;" \
        "the tests here load JACK1's or none, and only the Debian roots' load JACK2's"
fi

if wanted format; then
    echo "== format (clang-format 19, the project's .clang-format)"
    git ls-files '*.cpp' '*.h' | xargs clang-format-19 --dry-run -Werror
fi

if wanted build; then
    echo "== build (warnings as errors) and all tests"
    scripts/check-build.sh build/check
fi

if wanted package; then
    echo "== Debian package, checked by lintian"
    scripts/check-package.sh
fi

if wanted sanitizers; then
    echo "== build (address and undefined-behaviour sanitizers)"
    cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRINDAL_WERROR=ON -DBRINDAL_SANITIZE=ON
    cmake --build build/sanitize -j "$jobs"
    # Leaks fail the run too, apart from the libraries' own one-time allocations listed in the
    # file. Those made through GLib, which is built without frame pointers, would show no more
    # than GLib's allocator to the fast unwinder; the full one shows which library call made them.
    ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
fi

if wanted fuzzing; then
    echo "== fuzzing (a bounded run of each target)"
    scripts/fuzz.sh 60
fi

for release in 12 13; do
    if wanted "debian$release"; then
        echo "== Debian $release as a desktop has it, in a root of its own"
        scripts/test-debian-root.sh "$release"
    fi
done

if wanted windows; then
    echo "== the core built for Windows, its tests under Wine"
    scripts/test-windows.sh
fi
