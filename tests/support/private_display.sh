# Sourced by scripts that need an X server of their own (bash).
#
# start_private_display FOLDER starts Xvfb on a display it picks itself, waits until it accepts
# clients and exports DISPLAY; its output goes to FOLDER/xvfb.log. It returns non-zero, having
# said why, when the server does not come up. stop_private_display ends that server, by its
# process id, and waits for it; call it from the script's exit trap.

private_display_pid=

start_private_display() {
    local folder=$1
    # The server writes the display's number to descriptor 3 once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" \
        2>"$folder/xvfb.log" &
    private_display_pid=$!
    for _ in $(seq 100); do
        grep -q '^[0-9][0-9]*$' "$folder/display" && break
        if ! kill -0 "$private_display_pid" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$folder/xvfb.log" >&2
            private_display_pid=
            return 1
        fi
        sleep 0.1
    done
    if ! grep -q '^[0-9][0-9]*$' "$folder/display"; then
        echo "Xvfb did not report a display" >&2
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$folder/display")"
}

stop_private_display() {
    if [ -n "$private_display_pid" ]; then
        kill "$private_display_pid" 2>/dev/null || true
        wait "$private_display_pid" 2>/dev/null || true
        private_display_pid=
    fi
}
