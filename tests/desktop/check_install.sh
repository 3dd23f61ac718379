#!/usr/bin/env bash
# Installs a built tree twice, into a temporary prefix and through DESTDIR under another prefix,
# and checks each time that exactly the expected files arrive and that the menu entry and the
# AppStream metainfo pass their validators as installed.
# Usage: check_install.sh BUILD_DIR CMAKE
set -euo pipefail

build=$1
cmake=$2
source "$(dirname "$0")/expected_files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT


# $1: the directory the files landed in.
check_tree() {
    local root=$1
    local found
    found=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
    [ "$found" = "$(expected_files)" ] ||
        fail "files under $root differ from the expected ones:"$'\n'"$(diff <(expected_files) <(echo "$found"))"
    [ -x "$root/bin/brindal" ] || fail "$root/bin/brindal is not executable"

    local entry=$root/share/applications/$id.desktop
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    grep -qx 'Exec=brindal' "$entry" || fail "$entry does not start plain brindal"
    grep -qx "Icon=$id" "$entry" || fail "$entry does not name the installed icon $id"
    grep -qx 'Categories=Audio;AudioVideo;Player;' "$entry" || fail "$entry has other categories"

    local metainfo=$root/share/metainfo/$id.metainfo.xml
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
    # The tree check also finds the desktop entry the metainfo names as its launchable.
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the tree under $root"

    local size
    for size in 32 64 128 256; do
        cmp -s "$root/share/icons/hicolor/${size}x${size}/apps/$id.png" \
            "$build/desktop/icons/${size}x${size}/apps/$id.png" ||
            fail "the installed ${size}x${size} icon is not the painted one"
    done
}

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix"

DESTDIR="$work/staging" "$cmake" --install "$build" --prefix /opt/brindal >/dev/null
[ -d "$work/staging/opt/brindal" ] || fail "DESTDIR install did not land under DESTDIR/opt/brindal"
stray=$(find "$work/staging" -mindepth 1 -not -path "$work/staging/opt" -not -path "$work/staging/opt/brindal*")
[ -z "$stray" ] || fail "DESTDIR install put files outside its prefix: $stray"
check_tree "$work/staging/opt/brindal"

echo "install into a prefix and through DESTDIR: all files present and valid"
