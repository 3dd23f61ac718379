# Sourced by the scripts that install Debian packages (bash). Nothing here ever removes,
# replaces or downgrades a package that is installed: apt is asked first, in a dry run, what it
# would remove, and nothing is done when that is anything at all.
#
# apt_missing PACKAGE... prints those of the packages that are not installed, one a line.
# apt_install PACKAGE... installs those of the packages that are missing, with their
#   dependencies (upgrading those that the new packages need in a newer version) but without
#   what they only recommend; where apt would have to remove an installed package for them, it
#   says so in one sentence, changes nothing and fails.
# apt_installs_cleanly PACKAGE... tells whether apt could install the packages without removing
#   anything (a dry run; the package lists are brought up to date first if need be).
# apt_removals PACKAGE... prints the installed packages that apt would remove to install these,
#   one a line (a dry run on the package lists as they are).
# apt_pick_installed RUNTIME:PACKAGE... prints the PACKAGE of the first pair whose RUNTIME is
#   installed, or of the first pair where none is: for a dependency with alternatives, such as
#   the development files of one of two libraries that cannot be installed together.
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

# A dry run needs no root, and told to remove nothing it still lists, under "will be REMOVED",
# the packages that an install would have to remove, before it refuses.
apt_removals() {
    LC_ALL=C apt-get install -s -y --no-install-recommends --no-remove "$@" 2>/dev/null |
        awk '/^The following packages will be REMOVED:/ { listing = 1; next }
             listing && /^ / { for (i = 1; i <= NF; i++) print $i; next }
             { listing = 0 }'
}

apt_pick_installed() {
    local pair
    for pair in "$@"; do
        if [ -z "$(apt_missing "${pair%%:*}")" ]; then
            echo "${pair#*:}"
            return 0
        fi
    done
    echo "${1#*:}"
}

apt_install() {
    local missing removed names
    mapfile -t missing < <(apt_missing "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    apt_update_once
    mapfile -t removed < <(apt_removals "${missing[@]}")
    if [ ${#removed[@]} -gt 0 ]; then
        names=${removed[-1]}
        if [ ${#removed[@]} -gt 1 ]; then
            printf -v names '%s, ' "${removed[@]:0:${#removed[@]}-1}"
            names="packages ${names%, } and ${removed[-1]}"
        else
            names="package $names"
        fi
        echo "Nothing was installed or changed: to install ${missing[*]}, apt would have to" \
            "remove the installed $names." >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    # --no-remove as well, should the package lists change between the dry run and this one.
    apt_get install -y --no-install-recommends --no-remove "${missing[@]}"
}

apt_installs_cleanly() {
    local missing
    mapfile -t missing < <(apt_missing "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    apt_update_once >/dev/null
    apt_get install -s -y --no-install-recommends --no-remove "${missing[@]}" >/dev/null 2>&1
}
