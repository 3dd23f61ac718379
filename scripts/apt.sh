# Sourced by the scripts that install Debian packages (bash). Nothing here ever removes,
# replaces or downgrades a package that is installed: apt is told to stop rather than remove one.
#
# apt_missing PACKAGE... prints those of the packages that are not installed, one a line.
# apt_install PACKAGE... installs those of the packages that are missing, with their
#   dependencies but without what they only recommend; it fails, and changes nothing, when apt
#   would have to remove a package to install them.
# apt_installs_cleanly PACKAGE... tells whether apt could install the packages without removing
#   anything (a dry run; the package lists are brought up to date first if need be).
# Uses sudo when not run as root.

apt_as_root=()
[ "$(id -u)" -eq 0 ] || apt_as_root=(sudo)
apt_lists_updated=

apt_missing() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
            echo "$p"
    done
}

apt_update_once() {
    [ -n "$apt_lists_updated" ] && return 0
    "${apt_as_root[@]}" apt-get update
    apt_lists_updated=yes
}

apt_get() {
    DEBIAN_FRONTEND=noninteractive "${apt_as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 "$@"
}

apt_install() {
    local missing
    mapfile -t missing < <(apt_missing "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_update_once
    apt_get install -y --no-install-recommends --no-remove "${missing[@]}"
}

apt_installs_cleanly() {
    local missing
    mapfile -t missing < <(apt_missing "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    apt_update_once >/dev/null
    apt_get install -s -y --no-install-recommends --no-remove "${missing[@]}" >/dev/null 2>&1
}
