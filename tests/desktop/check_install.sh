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
    local expected
    expected=$({ expected_files; expected_list_files; } | sort)
    [ "$found" = "$expected" ] ||
        fail "files under $root differ from the expected ones:"$'\n'"$(diff <(echo "$expected") <(echo "$found"))"
    [ -x "$root/bin/brindal" ] || fail "$root/bin/brindal is not executable"

    local entry=$root/share/applications/$id.desktop
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    grep -qx 'Exec=brindal %f' "$entry" || fail "$entry does not start brindal with the file"
    grep -qx 'MimeType=audio/midi;audio/x-midi;' "$entry" || fail "$entry offers other types"
    grep -qx "Icon=$id" "$entry" || fail "$entry does not name the installed icon $id"
    grep -qx 'Categories=Audio;AudioVideo;Player;' "$entry" || fail "$entry has other categories"

    # What the dpkg trigger of desktop-file-utils does once the entry is in place; then the
    # desktop offers brindal for MIDI files. Only the tree's own cache is written.
    update-desktop-database "$root/share/applications"
    local registered
    registered=$(env -i PATH="$root/bin:$PATH" HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
        XDG_CONFIG_HOME="$work/home/config" XDG_DATA_DIRS="$root/share:/usr/share" \
        gio mime audio/midi)
    grep -q "^[[:space:]]*$id.desktop$" <<<"${registered#*Registered applications:}" ||
        fail "gio mime audio/midi does not list $id.desktop:"$'\n'"$registered"
    rm "$root/share/applications/mimeinfo.cache"

    local metainfo=$root/share/metainfo/$id.metainfo.xml
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
    [ "$(grep -o '<mediatype>[^<]*</mediatype>' "$metainfo")" = \
        "<mediatype>audio/midi</mediatype>"$'\n'"<mediatype>audio/x-midi</mediatype>" ] ||
        fail "$metainfo does not provide the MIDI types"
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
