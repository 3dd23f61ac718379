# Sourced by the helpers that start a private server for a script (bash): waiting until one is
# up and stopping it again, always by its process id.
#
# Each start adds the command that stops what it started to private_server_stops, and so may a
# script for a server of its own; stop_private_servers, called from the script's exit trap, runs
# them, the last started first: a bus launcher stops before the bus it registered on.

[ -n "${private_server_stops+set}" ] || private_server_stops=()

# wait_until_up PID LOG WHAT CONDITION... runs CONDITION until it holds, for ten seconds at the
# most. It returns non-zero, having said why and shown LOG, when the process PID ends first or
# the time runs out.
wait_until_up() {
    local pid=$1 log=$2 what=$3
    shift 3
    for _ in $(seq 200); do
        "$@" && return 0
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$what ended before it was up:" >&2
            cat "$log" >&2
            return 1
        fi
        sleep 0.05
    done
    echo "$what was not up after ten seconds:" >&2
    cat "$log" >&2
    return 1
}

# parent_of PID prints the process id of PID's parent, or nothing once PID has ended.
parent_of() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    # The name in parentheses may hold blanks: the state and the parent follow the last ")".
    stat=${stat##*) }
    echo "${stat#* }" | cut -d' ' -f1
}

# stop_started PID ends the process PID, if one is given, and waits for it. A process that has
# ended already may have left its id to another program, this machine's or another test's: only
# a child of this shell is stopped.
stop_started() {
    [ -n "${1:-}" ] || return 0
    local parent
    parent=$(parent_of "$1")
    if [ "$parent" = "$$" ] || [ "$parent" = "$BASHPID" ]; then
        kill "$1" 2>/dev/null || true
    fi
    wait "$1" 2>/dev/null || true
}

stop_private_servers() {
    local i
    for ((i = ${#private_server_stops[@]} - 1; i >= 0; i--)); do
        ${private_server_stops[i]}
    done
    private_server_stops=()
}
