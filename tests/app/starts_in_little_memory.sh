#!/usr/bin/env bash
# Starts the real brindal, with a file to choose, under address-space limits from 76 MiB to 252
# MiB, on a private X server. At each limit the start either shows the window, which is then
# still running a second later, or ends at once with one sentence and status 1 (below what the
# program's own libraries take, the loader's refusal and status 127, or Qt's own abort while its
# libraries set themselves up before the program runs); never with a signal once it runs.
# Both outcomes must be met on the way, the sentence at 100 MiB among the rest.
# Usage: starts_in_little_memory.sh BRINDAL
set -euo pipefail
brindal=$1

support=$(dirname "$0")/../support
source "$support/brindal_session.sh"

command -v prlimit >/dev/null || {
    echo "SKIP: prlimit is not installed"
    exit 77
}
begin_session
start_private_display "$work" || fail "Xvfb did not start"
mkdir -m 0700 "$work/run"
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\4\0\377\57\0' >"$work/piece.mid"

refused=0
shown=0
for mib in $(seq 76 8 252); do
    env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" HOME="$work" \
        prlimit --as=$((mib << 20)) "$brindal" "$work/piece.mid" >"$work/out" 2>&1 &
    app_pid=$!
    if find_visible_window '^Brindal$' "$app_pid" >/dev/null; then
        sleep 1
        ended && fail "at $mib MiB brindal ended after its window showed: $(cat "$work/out")"
        stop_brindal
        shown=$((shown + 1))
        echo "$mib MiB: the window showed"
        continue
    fi
    ended_within 10 || fail "at $mib MiB brindal neither showed its window nor ended"
    said=$(cat "$work/out")
    if [ "$app_status" -eq 1 ] && [ "$said" = "brindal: there is not enough memory to start." ]; then
        refused=$((refused + 1))
        [ "$mib" -eq 100 ] && echo "100 MiB: \"$said\", status 1"
    elif { [ "$app_status" -eq 127 ] && [[ $said == *"error while loading shared libraries"* ]]; } ||
        # Just above that, Qt's own libraries may load but find no memory for their load-time
        # set-up, before the program's first line runs.
        { [ "$app_status" -eq 134 ] && [[ $said == *"std::bad_alloc"* ]]; }; then
        [ "$refused" -eq 0 ] && [ "$shown" -eq 0 ] ||
            fail "at $mib MiB the libraries did not load, though they did below: $said"
        echo "$mib MiB: the libraries themselves do not load"
    else
        fail "at $mib MiB brindal ended with status $app_status: $said"
    fi
done
echo "$refused limits refused with one sentence and status 1, $shown showed the window"
[ "$refused" -gt 0 ] && [ "$shown" -gt 0 ] || fail "not both outcomes were met"
