# Sourced by the scripts that run Windows programs under Wine (bash).
#
# begin_private_wine FOLDER empties FOLDER, sets work to its absolute path and gives Wine a
# prefix and a home of its own there: quiet, with no menu entries on this desktop and no offer to
# install .NET or a browser, and no Wayland display to reach. The exit trap it sets ends Wine's
# server and every other private server the script started (stop_private_servers).

source "$(dirname "${BASH_SOURCE[0]}")/started_process.sh"

begin_private_wine() {
    rm -rf "$1"
    mkdir -p "$1/home"
    work=$(realpath "$1")
    export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
    unset WAYLAND_DISPLAY
    private_server_stops+=(stop_wine)
    trap stop_private_servers EXIT
}

stop_wine() {
    wineserver -k 2>/dev/null || true
}
