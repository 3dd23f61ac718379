#!/usr/bin/env bash
# The Windows packages as a user gets them, under Wine on a private X server with a private
# PulseAudio null sink: the portable folder, unpacked under a name outside every ANSI code page,
# is a window program that plays a piece whose name is outside it too, named on its command
# line, from the soundfont beside it; the recording holds the piece whole from its first note.
# Then the installer installs silently, the installed program starts, and the uninstaller takes
# away everything the installer added.
# Usage: packaged_program.sh ZIP SETUP WORK  (WORK: a folder of the test's own, made afresh)
set -euo pipefail
zip=$(realpath "$1")
setup=$(realpath "$2")
work=$3
here=$(dirname "$0")
source "$here/../support/private_display.sh"
source "$here/../support/private_pulse_server.sh"
source "$here/../support/private_wine.sh"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Wine sounds through its PulseAudio driver.
begin_private_wine "$work"

start_private_display "$work" || fail "Xvfb did not start"
start_private_pulse_server "$work/pulse" || fail "PulseAudio did not start"
# An idle null sink renders ahead in blocks of two seconds, so that a stream joining it could
# wait that long for its first request; a silent stream at low latency keeps it running in small
# blocks, as a sound card would, once the sink's latency shows the block rendered ahead has
# played out.
pacat --raw --latency-msec=10 /dev/zero &
private_server_stops+=("stop_started $!")
sink_latency() { pactl list sinks | sed -n 's/^\s*Latency: \([0-9]*\) usec.*/\1/p' | head -n 1; }
for _ in $(seq 200); do
    latency=$(sink_latency)
    [ -n "$latency" ] && [ "$latency" -lt 50000 ] && break
    sleep 0.05
done
[ "$latency" -lt 50000 ] || fail "the null sink still renders ahead ($latency µs) after ten seconds"
timeout 120 wineboot --init >"$work/wineboot.log" 2>&1 || fail "the Wine prefix was not made"
drive=$WINEPREFIX/drive_c

# wait_for_wine SECONDS: until every program of the prefix has ended.
wait_for_wine() {
    timeout "$1" wineserver -w || fail "Wine's programs still ran after $1 s"
}

# start_brindal EXE ARGUMENT...: the program in the background; its window's id in $window.
start_brindal() {
    wine "$@" >"$work/brindal.log" 2>&1 &
    brindal_pid=$!
    # Ended with the rest of Wine's programs, by Wine's server, without a word from this shell.
    disown "$brindal_pid"
    window=$(find_visible_window '^Brindal$' "$brindal_pid") ||
        fail "no window of $1 showed: $(cat "$work/brindal.log")"
}

# No console: the program is a window program.
portable="$work/Пьеса ♪ 曲"
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
exe=$portable/Brindal/brindal.exe
x86_64-w64-mingw32-objdump -p "$exe" | grep -P '^Subsystem\s+00000002' >/dev/null ||
    fail "brindal.exe is not a window program: $(x86_64-w64-mingw32-objdump -p "$exe" | grep Subsystem)"
echo "brindal.exe is a window program (no console)"
# Its command line answers as on Linux, on the standard streams it was given.
out=$(wine "$exe" --version 2>"$work/err") || fail "brindal --version ended with status $?"
[[ $out == "brindal "[0-9]* ]] || fail "brindal --version printed: $out $(cat "$work/err")"
status=0
wine "$exe" --bogus >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q '^Usage: brindal' "$work/err" ||
    fail "brindal --bogus ended with status $status and said: $(cat "$work/err")"
echo "--version printed \"$out\"; --bogus was refused with status 2 and the usage"

# Two short notes two seconds apart: the recording has both, the second two seconds after the
# first, when the piece is heard whole from its first note; a lost start loses the first note or
# shortens the gap.
music=$portable/Музыка
mkdir -p "$music"
piece=$music/ピース.mid
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\41\0\377\121\3\7\241\40\0\300\0\0\220\110\144\201\160\200\110\100\215\20\220\110\144\201\160\200\110\100\0\377\57\0' \
    >"$piece"
parec --device=brindal_test.monitor --raw --format=s16le --rate=44100 --channels=2 \
    --latency-msec=10 >"$work/recording.raw" &
recorder=$!
private_server_stops+=("stop_started $recorder")
# The monitor sends silence all the time: data means it records.
for _ in $(seq 100); do
    [ "$(stat -c %s "$work/recording.raw")" -ge 2048 ] && break
    sleep 0.05
done
start_brindal "$exe" "Z:${piece//\//\\}"
# The first button, "Get file", has the focus; the second, "Midi file", plays.
xdotool windowfocus --sync "$window" || fail "the window took no focus"
xdotool key Tab Return
sleep 5
stop_started "$recorder"
python3 "$here/heard_notes.py" "$work/recording.raw" 2.0 || fail "the piece was not heard whole"
stop_wine
echo "the portable folder played the piece whole from the command line"

# The installer, silently, for all users.
find "$drive" -path "$drive/users" -prune -o -path "$drive/windows" -prune -o -print | sort \
    >"$work/before"
timeout 120 wine "$setup" /S || fail "the installer ended with status $?"
wait_for_wine 60
installed="$drive/Program Files/Brindal"
[ -f "$installed/brindal.exe" ] || fail "the installer put no brindal.exe in $installed"
[ -f "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Brindal.lnk" ] ||
    fail "the installer made no menu entry"
for extension in .mid .midi .kar; do
    wine reg query "HKLM\\Software\\Classes\\$extension\\OpenWithProgids" /v Brindal.MidiFile \
        >/dev/null 2>&1 || fail "$extension files do not offer Brindal under \"Open with\""
done
start_brindal "C:\\Program Files\\Brindal\\brindal.exe"
stop_wine
echo "installed silently: the program, its menu entry, \"Open with\"; the installed program starts"

timeout 120 wine "C:\\Program Files\\Brindal\\uninstall.exe" /S || fail "the uninstaller failed"
wait_for_wine 60
find "$drive" -path "$drive/users" -prune -o -path "$drive/windows" -prune -o -print | sort \
    >"$work/after"
diff "$work/before" "$work/after" >"$work/left" || fail "the uninstaller left: $(cat "$work/left")"
# The server writes the registry out as it ends.
if grep -q -i brindal "$WINEPREFIX/system.reg"; then
    fail "the uninstaller left in the registry: $(grep -i brindal "$WINEPREFIX/system.reg")"
fi
echo "uninstalled silently: no file and no registry entry of Brindal's left"
