#!/usr/bin/env bash
# Runs brindal under strace, with a fresh, empty home, on a private desktop whose session bus has
# the desktop portal and its GTK chooser (started by private_desktop.sh --portal); chooses a file
# in the portal's chooser, opens the chooser once more and cancels it, exits, and checks that the
# program wrote nothing and ran nothing. What the chooser keeps, its list of recent files, the
# portal's own process writes, in its own home.
# Usage: private_desktop.sh --portal portal_session_under_strace.sh BRINDAL
set -euo pipefail
brindal=$1
source "$(dirname "$0")/../support/private_display.sh"

work=$(mktemp -d)
app_pid=
cleanup() {
    # Stopping strace would leave the traced program running: it goes first, by its own id.
    local traced
    traced=$(head -n1 "$work/trace" 2>/dev/null | cut -d' ' -f1 || true)
    [ -n "$app_pid" ] && [ -n "$traced" ] && kill -KILL "$traced" 2>/dev/null || true
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    cat "$work/brindal.log" >&2 2>/dev/null || true
    exit 1
}

home=$work/home
runtime=$home/run
mkdir -p "$home" "$work/music"
mkdir -m 0700 "$runtime"
printf 'MThd\0\0\0\6\0\0\0\1\1\340' >"$work/music/piece.mid"
find "$home" -printf '%y %m %s %p\n' | sort >"$work/before"

env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" QT_QPA_PLATFORM=xcb \
    ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 \
    strace -f -qq -s 512 -e trace=file,desc,network,process -o "$work/trace" "$brindal" \
    >"$work/brindal.log" 2>&1 &
app_pid=$!

# The chooser that shows is the portal's, not a dialog of the program's own.
find_chooser() {
    local chooser pid owner
    chooser=$(find_visible_window '^Open$' "$app_pid") || fail "no chooser opened"
    pid=$(xdotool getwindowpid "$chooser")
    owner=$(readlink "/proc/$pid/exe")
    [ "$owner" = /usr/libexec/xdg-desktop-portal-gtk ] ||
        fail "the chooser belongs to $owner, not to the portal"
    # No window manager gives the new window the keyboard: the last window clicked keeps it.
    xdotool mousemove --window "$chooser" 40 40 windowfocus "$chooser"
    sleep 0.5
}
get_file() {
    xdotool mousemove --window "$window" 40 24 click 1
}

window=$(find_visible_window '^Brindal$' "$app_pid") || fail "brindal did not show its window"
sleep 0.5
get_file
find_chooser
# Into the location bar; what the chooser completes by itself is selected as it is typed, and
# dropped again.
xdotool key ctrl+l
xdotool type --delay 10 "$work/music/piece.mid"
sleep 0.5
xdotool key Delete Return
sleep 1
get_file
find_chooser
xdotool key Escape
sleep 1
# Exit, clicked again every few seconds: a lost click would leave the program running and the
# wait below waiting for ever. A click on a window going away is refused, and does nothing.
for tick in $(seq 0 299); do
    [ $((tick % 50)) -eq 0 ] && { xdotool mousemove --window "$window" 304 24 click 1 || true; }
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "brindal did not end within 30 s of Exit"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "brindal ended with status $status"

# A call that another thread's call interrupted is joined again, so that its result can be read.
trace=$work/calls
awk -f "$(dirname "$0")/../support/whole_calls.awk" "$work/trace" >"$trace"
bus=${DBUS_SESSION_BUS_ADDRESS#unix:path=}
grep -q "connect(.*sun_path=\"$bus\"}, [0-9]*) = 0" "$trace" || fail "no connection to the session bus"

problems=$work/problems
# Opens that may write or create, but for /dev/null, which glib and Qt open for reading and writing.
grep -E '^[0-9]+ +(open|openat|openat2|creat)\(' "$trace" |
    grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_TMPFILE|creat\(' |
    grep -vE '"(/dev/null|/proc/self/fd/[0-9]+)"' >"$problems" || true
grep -E '^[0-9]+ +(unlink|unlinkat|rename|renameat|renameat2|mkdir|mkdirat|rmdir|link|linkat|symlink|symlinkat|chmod|fchmodat|chown|lchown|fchownat|truncate|mknod|mknodat)\(' "$trace" |
    grep -vE '= -1 E' >>"$problems" || true
grep -E '^[0-9]+ +execve' "$trace" | tail -n +2 >>"$problems" || true
if [ -s "$problems" ]; then
    cat "$problems" >&2
    fail "brindal wrote or ran something"
fi
find "$home" -printf '%y %m %s %p\n' | sort >"$work/after"
diff -q "$work/before" "$work/after" >/dev/null || fail "the home folder changed"
echo "brindal chose a file in the portal's chooser and cancelled it once; it wrote nothing"
