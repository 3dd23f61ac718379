# Sourced by scripts that need a sound server of their own (bash).
#
# start_private_pulse_server FOLDER makes FOLDER and starts PulseAudio there, with a null sink
# named brindal_test (the name the C++ tests' PulseServer gives its sink) and a socket that
# anyone may use, FOLDER/native, and exports PULSE_SERVER; the server keeps its home, its
# settings and its runtime files in FOLDER and its output goes to FOLDER/pulse.log. It returns
# non-zero, having said why, when the server does not come up. stop_private_pulse_server ends
# it, by its process id, and waits for it.
#
# skip_without_pulseaudio ends the script with status 77, which the tests' CMake files count as
# skipped, and says why, when PulseAudio's server is not installed: the set-up leaves it out
# where installing it would remove the desktop's PipeWire audio.

source "$(dirname "${BASH_SOURCE[0]}")/started_process.sh"

private_pulse_server_pid=

start_private_pulse_server() {
    local folder=$1
    mkdir -p -m 0700 "$folder"
    HOME=$folder XDG_RUNTIME_DIR=$folder PULSE_RUNTIME_PATH=$folder XDG_CONFIG_HOME=$folder \
        pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
        --system=false --disable-shm=yes "--load=module-null-sink sink_name=brindal_test" \
        "--load=module-native-protocol-unix auth-anonymous=1 socket=$folder/native" \
        >"$folder/pulse.log" 2>&1 &
    private_pulse_server_pid=$!
    private_server_stops+=(stop_private_pulse_server)
    wait_until_up "$private_pulse_server_pid" "$folder/pulse.log" PulseAudio \
        test -S "$folder/native" || return 1
    export PULSE_SERVER="unix:$folder/native"
}

stop_private_pulse_server() {
    stop_started "$private_pulse_server_pid"
    private_pulse_server_pid=
}

skip_without_pulseaudio() {
    command -v pulseaudio >/dev/null && return 0
    echo "SKIPPED: PulseAudio's server (pulseaudio) is not installed: the set-up leaves it out" \
        "where installing it would remove the desktop's PipeWire audio"
    exit 77
}
