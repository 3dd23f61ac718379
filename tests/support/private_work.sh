# Sourced by the scripts that run a command beside private servers of their own (bash): the
# script's temporary folder, and a failure that shows what the servers logged there.
#
# begin_private_work NAME makes the folder, work, and an exit trap that stops every private
# server the script started (stop_private_servers) and removes the folder. fail WHAT ends the
# script with "NAME: WHAT", showing the last lines of each log in the folder, at any depth.

source "$(dirname "${BASH_SOURCE[0]}")/started_process.sh"

begin_private_work() {
    private_work_name=$1
    work=$(mktemp -d)
    trap end_private_work EXIT
}

end_private_work() {
    stop_private_servers
    rm -rf "$work"
}

fail() {
    local log
    echo "$private_work_name: $*" >&2
    while IFS= read -r -d '' log; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -n 40 "$log" >&2; }
    done < <(find "$work" -name '*.log' -print0 2>/dev/null | sort -z)
    exit 1
}
