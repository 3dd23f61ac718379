# Sourced by the scripts that run a whole session of the real brindal (bash): a clean desktop
# session under strace, the checks over its trace and its home folder, and the waits, each with
# a deadline, for a click to take effect and for the program to end.
#
# begin_session makes the script's own temporary folder, work, and an exit trap that ends the
# program (stop_brindal) and the private servers and removes the folder.
#
# make_session_home FOLDER makes a fresh, empty home in FOLDER/home, with the runtime folder a
# login manager makes (mode 0700) in it, and sets session_home and session_runtime.
# start_traced_brindal BRINDAL [NAME=VALUE...] notes what the home holds, then starts BRINDAL
# under strace in the environment of a desktop session, every per-user folder inside the home,
# with NAME=VALUE added (the session bus, the sound server); DISPLAY is the caller's. It sets
# app_pid (strace's, which ends with the program); the trace goes to FOLDER/trace, the program's
# output to FOLDER/brindal.log. stop_brindal, for the exit trap, ends the program app_pid, if it
# still runs, by its process id; under strace the traced program first, then strace.
#
# check_trace [HOME_PATHS] and check_home [HOME_PATHS] fail the script when the program wrote,
# ran a command or reached an Internet address, or when its home changed; HOME_PATHS (an
# alternation of regular expressions) are what others' code in the process may add to the home.
# whole_trace names the trace with each call on one line, for a script's own checks.
#
# visible_window NAME gives the id of the first visible window whose name matches, or nothing;
# shows NAME and gone NAME say whether one shows. piece_opens counts how often the traced program
# opened the file $piece, which the script sets, to read it; opened_more_than N, whether more
# than N times. within, wait_within, click and click_until wait for what a click or a start shows;
# ended_within SECONDS waits for the program to end and reap_brindal collects its exit status.
#
# write_short_piece FILE writes a short piece to FILE: a title, a tempo and one long note.
# start_wayland_desktop makes work/home and work/music, with such a piece in work/music/piece.mid,
# and starts weston, 1000 by 740, the session bus, whose address it sets in bus, and the
# accessibility bus, switched on as a screen reader does; it fails the script on what did not
# start.

# The private servers such a session runs beside: an X server (private_display.sh) or weston on
# one (private_weston.sh), a session bus with the accessibility bus (private_session_bus.sh) and
# a PulseAudio server (private_pulse_server.sh).
source "$(dirname "${BASH_SOURCE[0]}")/private_display.sh"
source "$(dirname "${BASH_SOURCE[0]}")/private_weston.sh"
source "$(dirname "${BASH_SOURCE[0]}")/private_session_bus.sh"
source "$(dirname "${BASH_SOURCE[0]}")/private_pulse_server.sh"

session_folder=
session_home=
session_runtime=
app_pid=
app_status=

begin_session() {
    work=$(mktemp -d)
    trap end_session EXIT
}

end_session() {
    stop_brindal
    stop_private_servers
    rm -rf "$work"
}

# fail WHAT ends the script with WHAT, showing what the program printed, if it ran.
fail() {
    echo "FAIL: $*" >&2
    [ -z "$session_folder" ] || cat "$session_folder/brindal.log" >&2 2>/dev/null || true
    exit 1
}

write_short_piece() {
    printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\34\0\377\3\4Test\0\377\121\3\7\241\40\0\220\74\144\237\100\200\74\100\0\377\57\0' \
        >"$1"
}

start_wayland_desktop() {
    mkdir -p "$work/home" "$work/music"
    write_short_piece "$work/music/piece.mid"
    start_private_weston "$work" 1000 740 || fail "the compositor did not start"
    start_private_session_bus "$work/session" || fail "the session bus did not start"
    bus=$DBUS_SESSION_BUS_ADDRESS
    start_accessibility_bus "$work/a11y" || fail "the accessibility bus did not start"
    enable_accessibility
}

make_session_home() {
    session_folder=$1
    session_home=$session_folder/home
    session_runtime=$session_home/run
    mkdir -p "$session_home"
    mkdir -m 0700 "$session_runtime"
}

home_listing() {
    find "$session_home" -printf '%y %m %s %p\n' | sort
}

start_traced_brindal() {
    local brindal=$1
    shift
    home_listing >"$session_folder/before"
    env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$session_home" XDG_RUNTIME_DIR="$session_runtime" \
        XDG_CONFIG_HOME="$session_home/.config" XDG_CACHE_HOME="$session_home/.cache" \
        XDG_DATA_HOME="$session_home/.local/share" XDG_STATE_HOME="$session_home/.local/state" \
        QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 "$@" \
        strace -f -qq -s 512 -e trace=file,desc,network,process -o "$session_folder/trace" \
        "$brindal" >"$session_folder/brindal.log" 2>&1 &
    app_pid=$!
}

stop_brindal() {
    # Stopping strace would leave the traced program running: it goes first, by its own id.
    local traced=
    [ -z "$session_folder" ] ||
        traced=$(head -n1 "$session_folder/trace" 2>/dev/null | cut -d' ' -f1 || true)
    # Only while it is still strace's: once it has ended, its id may be another program's.
    [ -n "$app_pid" ] && [ -n "$traced" ] && [ "$(parent_of "$traced")" = "$app_pid" ] &&
        kill -KILL "$traced" 2>/dev/null || true
    stop_started "$app_pid"
    app_pid=
}

# A call that another thread's call interrupted is joined again, so that its result can be read.
whole_trace() {
    awk -f "$(dirname "${BASH_SOURCE[0]}")/whole_calls.awk" "$session_folder/trace" \
        >"$session_folder/calls"
    echo "$session_folder/calls"
}

# Keeps the lines that name any path that ALLOWED does not match.
outside_allowed() {
    local allowed=$1 line path
    while IFS= read -r line; do
        while IFS= read -r path; do
            if ! [[ $path =~ $allowed ]]; then
                echo "$line"
                break
            fi
        done < <(grep -oE '"[^"]*"' <<<"$line" | tr -d '"')
    done
}

check_trace() {
    local trace problems=$session_folder/problems
    # Beyond HOME_PATHS, others' code in the process opens /dev/null (glib and Qt, for reading
    # and writing) and its own descriptors by name.
    local allowed="^(${1:+$1|}/dev/null|/proc/self/fd/[0-9]+)$"
    trace=$(whole_trace)
    : >"$problems"
    # Opens that may write or create.
    grep -E '^[0-9]+ +(open|openat|openat2|creat)\(' "$trace" |
        grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_TMPFILE|creat\(' |
        outside_allowed "$allowed" >>"$problems" || true
    # Changes to names, folders and permissions that took place.
    grep -E '^[0-9]+ +(unlink|unlinkat|rename|renameat|renameat2|mkdir|mkdirat|rmdir|link|linkat|symlink|symlinkat|chmod|fchmodat|chown|lchown|fchownat|truncate|mknod|mknodat)\(' "$trace" |
        grep -vE '= -1 E' | outside_allowed "$allowed" >>"$problems" || true
    # Programs run: only brindal itself.
    grep -E '^[0-9]+ +execve' "$trace" | tail -n +2 >>"$problems" || true
    # The network: no Internet address at all.
    grep -E '(connect|sendto|sendmsg|bind)\(.*AF_INET' "$trace" >>"$problems" || true
    if [ -s "$problems" ]; then
        cat "$problems" >&2
        fail "brindal wrote, ran or connected where it must not"
    fi
}

check_home() {
    local changed
    home_listing >"$session_folder/after"
    changed=$(diff "$session_folder/before" "$session_folder/after" | grep '^[<>]' || true)
    if [ -n "${1:-}" ]; then
        changed=$(grep -vE "^> . [0-7]+ [0-9]+ ($1)$" <<<"$changed" || true)
    fi
    [ -z "$changed" ] || fail "the home folder changed: $changed"
}

ended() {
    ! kill -0 "$app_pid" 2>/dev/null
}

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

# wait_within SECONDS WHAT COMMAND...: within, failing the script with WHAT did not happen.
wait_within() {
    local seconds=$1 what=$2
    shift 2
    within "$seconds" "$@" || fail "$what within $seconds s"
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
# How often the traced program opened the file $piece to read it.
piece_opens() {
    grep -c "openat(AT_FDCWD, \"$piece\", O_RDONLY" "$session_folder/trace" 2>/dev/null || true
}
opened_more_than() {
    [ "$(piece_opens)" -gt "$1" ]
}

# click LEFT clicks the middle of a button in brindal's window, $window, given the button's left
# edge (all are 32 high and 65 wide, 8 pixels from the top). A window that is going away may
# refuse the click.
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
    "$@" || fail "$what within $seconds s"
}

# reap_brindal collects the exit status of the program that has ended into app_status.
reap_brindal() {
    app_status=0
    wait "$app_pid" || app_status=$?
    app_pid=
}

# ended_within SECONDS waits, a tenth of a second at a time, for the program to end, and reaps
# it; it returns non-zero, the program still running, when SECONDS pass first.
ended_within() {
    for _ in $(seq $(($1 * 10))); do
        ended && break
        sleep 0.1
    done
    ended || return 1
    reap_brindal
}
