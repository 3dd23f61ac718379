#!/usr/bin/env bash
# The real brindal's command line: --help and --version answer with no display at all; an unknown
# option is refused with status 2; a file named on it is chosen at start, one that does not exist
# as well, the first of two (the other ignored with one line on standard error), and one whose
# name is not valid UTF-8 plays and scans. What the window shows is read over the accessibility
# bus, on a private X server, session bus and PulseAudio server.
# Usage: open_from_command_line.sh BRINDAL DRIVER
set -euo pipefail
brindal=$1
driver=$2

support=$(dirname "$0")/../support
source "$support/private_display.sh"
source "$support/private_session_bus.sh"
source "$support/private_pulse_server.sh"
source "$support/brindal_session.sh"

begin_session
mkdir -m 0700 "$work/run"
mkdir -p "$work/home" "$work/music"
# A short piece: a title, a tempo and one long note.
piece='MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\34\0\377\3\4Test\0\377\121\3\7\241\40\0\220\74\144\237\100\200\74\100\0\377\57\0'
printf "$piece" >"$work/music/piece.mid"
printf "$piece" >"$work/music/caf"$'\xe9'".mid"

# No display, no bus, no sound server: what answers here needs none.
for option in --help --version; do
    out=$(env -i PATH="$PATH" HOME="$work/home" "$brindal" "$option" 2>"$work/err") ||
        fail "brindal $option ended with status $? without a display: $(cat "$work/err")"
    [ -s "$work/err" ] && fail "brindal $option wrote to standard error: $(cat "$work/err")"
    case $option in
    --help) [[ $out == "Usage: brindal [--help] [--version] [FILE]"* ]] ;;
    --version) [[ $out == "brindal "[0-9]* ]] ;;
    esac || fail "brindal $option printed: $out"
done
echo "--help and --version printed and ended with status 0, with no display"
# Qt's own options are Qt's: taken out before brindal reads the rest.
out=$(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$brindal" \
    -platform offscreen -style Fusion --version 2>"$work/err") ||
    fail "brindal with Qt's options ended with status $?: $(cat "$work/err")"
[[ $out == "brindal "[0-9]* ]] || fail "brindal with Qt's options printed: $out"
echo "-platform and -style went to Qt; --version printed"

start_private_display "$work" || fail "Xvfb did not start"
start_private_session_bus "$work/session" || fail "the session bus did not start"
start_accessibility_bus "$work/a11y" || fail "the accessibility bus did not start"
enable_accessibility
# Only the case that plays needs a sound server.
if command -v pulseaudio >/dev/null; then
    start_private_pulse_server "$work/pulse" || fail "PulseAudio did not start"
fi

status=0
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" "$brindal" --bogus >"$work/out" 2>"$work/err" ||
    status=$?
[ "$status" -eq 2 ] || fail "brindal --bogus ended with status $status"
[ -s "$work/out" ] && fail "brindal --bogus wrote to standard output: $(cat "$work/out")"
grep -q "^Usage: brindal" "$work/err" || fail "brindal --bogus said: $(cat "$work/err")"
echo "--bogus: the usage on standard error, status 2"

# run CASE ARGUMENT...: brindal started in the music folder with ARGUMENT..., driven as CASE.
run() {
    local case=$1
    shift
    (cd "$work/music" && exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" HOME="$work/home" \
        "$brindal" "$@") >"$work/brindal.log" 2>"$work/stderr" &
    app_pid=$!
    /usr/bin/python3 "$driver" "$case" >"$work/driver.log" 2>&1 ||
        fail "$case ($*): $(cat "$work/driver.log")"$'\n'"$(cat "$work/stderr")"
    sed "s/^/$case: /" "$work/driver.log"
    ended_within 10 || fail "$case: brindal still runs ten seconds after Exit"
    [ "$app_status" -eq 0 ] || fail "$case: brindal ended with status $app_status"
}

run chosen piece.mid
[ -s "$work/stderr" ] && fail "one file: brindal wrote to standard error: $(cat "$work/stderr")"
run missing not-there.mid
run chosen "$work/music/piece.mid" other.mid third.mid
[ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q "2 more ignored" "$work/stderr" ||
    fail "three files: brindal said: $(cat "$work/stderr")"
echo "three files: the first chosen, and one line on standard error: $(cat "$work/stderr")"
if ! command -v pulseaudio >/dev/null; then
    echo "every command line but the one that plays did as expected"
    skip_without_pulseaudio
fi
run plays "caf"$'\xe9'".mid"
echo "all command lines did as expected"
