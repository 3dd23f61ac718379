# Sourced by scripts that need a D-Bus session of their own (bash).
#
# start_private_session_bus FOLDER makes FOLDER and starts a session bus listening there that
# activates nothing, so that every service on it is one the script started, and exports
# DBUS_SESSION_BUS_ADDRESS; its output goes to FOLDER/bus.log.
#
# start_accessibility_bus FOLDER starts the accessibility bus as a desktop session does, on the
# session bus in DBUS_SESSION_BUS_ADDRESS, with FOLDER as its home and runtime folder; its output
# goes to FOLDER/a11y.log. enable_accessibility then switches it on, as a screen reader does.
#
# Each start returns non-zero, having said why, when its bus does not come up. The stops end what
# was started, by its process id: the accessibility bus before the session bus it registered on.

source "$(dirname "${BASH_SOURCE[0]}")/started_process.sh"

private_session_bus_pid=
accessibility_bus_pid=

start_private_session_bus() {
    local folder=$1
    mkdir -p -m 0700 "$folder"
    cat >"$folder/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$folder/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$folder/bus.conf" --nofork --nopidfile >"$folder/bus.log" 2>&1 &
    private_session_bus_pid=$!
    private_server_stops+=(stop_private_session_bus)
    wait_until_up "$private_session_bus_pid" "$folder/bus.log" "the session bus" \
        test -S "$folder/bus" || return 1
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$folder/bus"
}

stop_private_session_bus() {
    stop_started "$private_session_bus_pid"
    private_session_bus_pid=
}

accessibility_bus_answers() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.a11y.Bus.GetAddress >/dev/null 2>&1
}

start_accessibility_bus() {
    local folder=$1
    mkdir -p -m 0700 "$folder"
    HOME=$folder XDG_RUNTIME_DIR=$folder GSETTINGS_BACKEND=memory \
        /usr/libexec/at-spi-bus-launcher --launch-immediately >"$folder/a11y.log" 2>&1 &
    accessibility_bus_pid=$!
    private_server_stops+=(stop_accessibility_bus)
    wait_until_up "$accessibility_bus_pid" "$folder/a11y.log" "the accessibility bus" \
        accessibility_bus_answers
}

enable_accessibility() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
}

stop_accessibility_bus() {
    stop_started "$accessibility_bus_pid"
    accessibility_bus_pid=
}
