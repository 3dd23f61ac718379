#!/usr/bin/env bash
# Runs brindal under strace in a private X server with a private PulseAudio null sink and a
# fresh, empty home, drives one whole session through the real file dialog (Get file with a
# typed path, Midi file, Scan File, Stop Play, Exit), and checks what the program did to the
# file system, to other programs and to the network.
# Usage: session_under_strace.sh BRINDAL
set -euo pipefail
brindal=$1
source "$(dirname "$0")/../support/private_display.sh"

work=$(mktemp -d)
pulse_pid=
app_pid=
cleanup() {
    # Stopping strace would leave the traced program running: it goes first, by its own id.
    local traced
    traced=$(head -n1 "$work/trace" 2>/dev/null | cut -d' ' -f1 || true)
    [ -n "$app_pid" ] && [ -n "$traced" ] && kill -KILL "$traced" 2>/dev/null || true
    for pid in $app_pid $pulse_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    stop_private_display
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Everything the program may reach for its settings and caches lies in one fresh folder.
home=$work/home
runtime=$home/run
mkdir -p "$home" "$work/pulse" "$work/music"
# A desktop session provides its runtime folder, made by the login manager with mode 0700.
mkdir -m 0700 "$runtime"

# A short piece: a title, a tempo and one held note.
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\34\0\377\3\4Test\0\377\121\3\7\241\40\0\220\74\144\207\100\200\74\100\0\377\57\0' \
    >"$work/music/piece.mid"

start_private_display "$work" || fail "no private X server"

HOME=$work/pulse XDG_RUNTIME_DIR=$work/pulse PULSE_RUNTIME_PATH=$work/pulse XDG_CONFIG_HOME=$work/pulse \
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --system=false --disable-shm=yes "--load=module-null-sink sink_name=strace_test" \
    "--load=module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
    >"$work/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do
    [ -S "$work/pulse/native" ] && break
    sleep 0.1
done
[ -S "$work/pulse/native" ] || fail "PulseAudio did not start"

find "$home" -printf '%y %m %s %p\n' | sort >"$work/before"

# The environment of a desktop session, every per-user folder inside the fresh home. The
# session bus address stands for the desktop's bus: without one libdbus would try to start a
# bus itself (dbus-launch), which no desktop session lets it do.
env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" PULSE_SERVER="unix:$work/pulse/native" \
    QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 \
    strace -f -qq -s 512 -e trace=file,desc,network,process -o "$work/trace" "$brindal" \
    >"$work/brindal.log" 2>&1 &
app_pid=$!

# within SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds, for at most
# SECONDS; fails at once when brindal has ended and COMMAND still does not succeed.
within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        kill -0 "$app_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
# wait_until SECONDS WHAT COMMAND...: within, failing the test with WHAT did not happen.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    within "$seconds" "$@" || { cat "$work/brindal.log" >&2; fail "$what within $seconds s"; }
}
# The id of the first visible window whose name matches, or nothing.
visible_window() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true
}
shows() {
    [ -n "$(visible_window "$1")" ]
}
gone() {
    ! shows "$1"
}
ended() {
    ! kill -0 "$app_pid" 2>/dev/null
}
# How often the traced program opened the piece to read it.
piece_opens() {
    grep -c "openat(AT_FDCWD, \"$work/music/piece.mid\", O_RDONLY" "$work/trace" 2>/dev/null || true
}
opened_more_than() {
    [ "$(piece_opens)" -gt "$1" ]
}
# Clicks the middle of a button, given the button's left edge in the window (all are 32 high
# and 65 wide, 8 pixels from the top). A window that is going away may refuse the click.
click() {
    xdotool mousemove --window "$window" $(($1 + 32)) 24 click 1 || true
}
# click_until LEFT SECONDS WHAT COMMAND...: clicks the button, and again every few seconds, until
# COMMAND shows that a click took effect. A window just mapped, or a program slowed down by
# strace on a busy machine, may miss a click; a repeated click meets a button turned off or a
# window behind a modal dialog, or plays the piece once more.
click_until() {
    local left=$1 seconds=$2 what=$3
    shift 3
    local deadline=$((SECONDS + seconds))
    click "$left"
    until within 5 "$@"; do
        ended && break
        [ "$SECONDS" -lt "$deadline" ] || break
        click "$left"
    done
    "$@" || { cat "$work/brindal.log" >&2; fail "$what within $seconds s"; }
}

# Strace slows a Qt program's start down a lot on a busy machine.
wait_until 60 "brindal did not show its window" shows '^Brindal$'
window=$(visible_window '^Brindal$')
click_until 8 60 "the file dialog did not open" shows '^Open' # Get file
dialog=$(visible_window '^Open')
has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]
}
# No window manager hands the new dialog the keyboard, and what is typed before the dialog has it
# is lost: the path goes in once the dialog has the focus, replacing whatever part of it went in
# before, until the dialog takes it.
choose_piece() {
    xdotool windowfocus "$dialog" 2>/dev/null || true
    within 5 has_focus || return 1
    xdotool key ctrl+a
    xdotool type --delay 5 "$work/music/piece.mid"
    xdotool key Return
    within 5 gone '^Open'
}
deadline=$((SECONDS + 30))
until choose_piece; do
    [ "$SECONDS" -lt "$deadline" ] || { cat "$work/brindal.log" >&2; fail "the file dialog did not take the piece's path within 30 s"; }
done
click_until 74 30 "Midi file did not open the piece" opened_more_than 0
click_until 140 30 "Scan File did not read the piece" opened_more_than "$(piece_opens)"
click 206 # Stop Play: nothing outside the program shows it
sleep 0.5
click_until 272 30 "brindal did not end after Exit" ended
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || { cat "$work/brindal.log" >&2; fail "brindal ended with status $status"; }

# A call that another thread's call interrupted is joined again, so that its result can be read.
trace=$work/calls
awk -f "$(dirname "$0")/../support/whole_calls.awk" "$work/trace" >"$trace"
# Proof that the session ran: the piece was opened twice (to play it, to scan it) and a
# stream was opened on the private sound server.
opens=$(grep -c "openat(AT_FDCWD, \"$work/music/piece.mid\", O_RDONLY" "$trace" || true)
[ "$opens" -ge 2 ] || fail "the piece was opened $opens times, not played and scanned"
grep -q "connect(.*sun_path=\"$work/pulse/native\"}, [0-9]*) = 0" "$trace" ||
    fail "no connection to the sound server"

# Files that others' code in the process writes, and nothing else:
# - libpulse makes the user's sound-server cookie, $XDG_CONFIG_HOME/pulse/cookie, when the
#   desktop has not made one yet; every desktop with a sound server already has it.
# - /dev/null, which glib and Qt open for reading and writing.
allowed="^($home/\.config|$home/\.config/pulse|$home/\.config/pulse/cookie|/dev/null|/proc/self/fd/[0-9]+)$"

problems=$work/problems
: >"$problems"
# Keeps the lines that name any path outside the allowed ones.
outside_allowed() {
    local line path
    while IFS= read -r line; do
        while IFS= read -r path; do
            if ! [[ $path =~ $allowed ]]; then
                echo "$line"
                break
            fi
        done < <(grep -oE '"[^"]*"' <<<"$line" | tr -d '"')
    done
}
# Opens that may write or create.
grep -E '^[0-9]+ +(open|openat|openat2|creat)\(' "$trace" |
    grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_TMPFILE|creat\(' | outside_allowed >>"$problems" || true
# Changes to names, folders and permissions that took place.
grep -E '^[0-9]+ +(unlink|unlinkat|rename|renameat|renameat2|mkdir|mkdirat|rmdir|link|linkat|symlink|symlinkat|chmod|fchmodat|chown|lchown|fchownat|truncate|mknod|mknodat)\(' "$trace" |
    grep -vE '= -1 E' | outside_allowed >>"$problems" || true
# Programs run: only brindal itself.
grep -E '^[0-9]+ +execve' "$trace" | tail -n +2 >>"$problems" || true
# The network: no Internet address at all.
grep -E '(connect|sendto|sendmsg|bind)\(.*AF_INET' "$trace" >>"$problems" || true
if [ -s "$problems" ]; then
    cat "$problems" >&2
    fail "brindal wrote, ran or connected where it must not"
fi

find "$home" -printf '%y %m %s %p\n' | sort >"$work/after"
changed=$(diff "$work/before" "$work/after" | grep '^[<>]' |
    grep -vE "^> . [0-7]+ [0-9]+ ($home/\.config|$home/\.config/pulse|$home/\.config/pulse/cookie)$" || true)
[ -z "$changed" ] || fail "the home folder changed: $changed"

writes=$(grep -cE 'O_WRONLY|O_RDWR|O_CREAT' "$trace" || true)
echo "brindal played and scanned the piece and exited with status 0; $writes opens for writing," \
    "all of them of /dev/null or libpulse's cookie; no command run," \
    "no Internet address"
