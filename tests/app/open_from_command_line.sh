#!/usr/bin/env bash
# The real brindal's command line: --help and --version answer with no display at all, and fail
# with status 1 where their answer cannot be written; with no display a start says so with status
# 3; an unknown option is refused with status 2, with or without a display. Over a private X
# server, session bus and PulseAudio server, with what the window shows read over the
# accessibility bus: a file named on it is chosen at start, the first of two (the other ignored
# with one line on standard error), one after "--" that looks like Qt's option, one given as a
# file: URI, and one named from a working folder whose path is longer than PATH_MAX; a missing
# file is reported at once, on standard error and in the window; one whose name is not valid
# UTF-8 plays and scans.
# Usage: open_from_command_line.sh BRINDAL DRIVER
set -euo pipefail
brindal=$1
driver=$2

support=$(dirname "$0")/../support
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
# An answer that cannot be written is a failure: to a full device, or with standard output closed.
for option in --help --version; do
    for where in full closed; do
        status=0
        if [ "$where" = full ]; then
            "$brindal" "$option" >/dev/full 2>"$work/err" || status=$?
        else
            "$brindal" "$option" >&- 2>"$work/err" || status=$?
        fi
        [ "$status" -eq 1 ] && grep -q "^brindal: the answer could not be written" "$work/err" ||
            fail "brindal $option, standard output $where, ended with status $status: $(cat "$work/err")"
    done
done
echo "--help and --version to a full device or a closed standard output: status 1, and why"
# Without a display: one sentence and status 3; a mistake is still a mistake.
status=0
env -i PATH="$PATH" HOME="$work/home" "$brindal" "$work/music/piece.mid" >"$work/out" 2>"$work/err" ||
    status=$?
[ "$status" -eq 3 ] && [ "$(wc -l <"$work/err")" -eq 1 ] &&
    grep -q "^brindal: no display was found" "$work/err" ||
    fail "brindal without a display ended with status $status: $(cat "$work/err")"
echo "without a display: status 3 and \"$(cat "$work/err")\""
status=0
env -i PATH="$PATH" HOME="$work/home" "$brindal" --bogus >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q "^Usage: brindal" "$work/err" ||
    fail "brindal --bogus without a display ended with status $status: $(cat "$work/err")"
echo "--bogus without a display: the usage on standard error, status 2"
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

# Where the program starts: the music folder, unless a case sets another.
enter_folder() { cd "$work/music"; }

# run CASE[:TEXT] ARGUMENT...: brindal started with ARGUMENT..., driven as CASE, with TEXT for
# the driver.
run() {
    local case=${1%%:*} text=
    [[ $1 == *:* ]] && text=${1#*:}
    shift
    (enter_folder && exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" HOME="$work/home" \
        "$brindal" "$@") >"$work/brindal.log" 2>"$work/stderr" &
    app_pid=$!
    /usr/bin/python3 "$driver" "$case" ${text:+"$text"} >"$work/driver.log" 2>&1 ||
        fail "$case ($*): $(cat "$work/driver.log")"$'\n'"$(cat "$work/stderr")"
    sed "s/^/$case: /" "$work/driver.log"
    ended_within 10 || fail "$case: brindal still runs ten seconds after Exit"
    [ "$app_status" -eq 0 ] || fail "$case: brindal ended with status $app_status"
}

run chosen piece.mid
[ -s "$work/stderr" ] && fail "one file: brindal wrote to standard error: $(cat "$work/stderr")"
run "refused:Could not read the file \"not-there.mid\"."$'\n'"The file does not exist." not-there.mid
[ "$(cat "$work/stderr")" = "brindal: not-there.mid: The file does not exist." ] ||
    fail "a missing file: brindal said: $(cat "$work/stderr")"
echo "a missing file: at once on standard error too: $(cat "$work/stderr")"
# After "--" a file named as Qt's options are is a file all the same.
printf "$piece" >"$work/music/-reverse"
run chosen -- -reverse
run chosen "file://$work/music/piece.mid"
# A working folder whose path is longer than PATH_MAX (4096), made and entered a step at a time.
long=$(printf 'l%.0s' $(seq 250))
(
    cd "$work/music"
    for _ in $(seq 20); do mkdir "$long" && cd "$long"; done
    printf "$piece" >piece.mid
)
enter_folder() {
    cd "$work/music"
    for _ in $(seq 20); do cd "$long"; done
}
run chosen piece.mid
enter_folder() { cd "$work/music"; }
echo "-- -reverse, a file: URI and a relative name under a 5,000-byte working folder: chosen"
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
