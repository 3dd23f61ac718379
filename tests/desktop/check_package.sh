#!/usr/bin/env bash
# Packs a built tree as a Debian package into a temporary folder and checks the package: it
# installs exactly the expected files under /usr, its dependencies were worked out from the
# binary and include a General MIDI soundfont, the Wayland plugin and the list's font, it
# recommends a sound server, and it sits in the sound section.
# Usage: check_package.sh BUILD_DIR CPACK
set -euo pipefail

build=$1
cpack=$2
source "$(dirname "$0")/expected_files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT


"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed:"$'\n'"$(cat "$work/cpack.log")"
shopt -s nullglob
debs=("$work"/out/brindal_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one brindal_*.deb, found ${#debs[@]}"
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = brindal ] || fail "package name is '$(field Package)'"
[ "$(field Section)" = sound ] || fail "section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
depends=$(field Depends)
for needed in 'timgm6mb-soundfont | sf2-soundfont-gm' libqt6widgets6 libfluidsynth3 libc6 \
    qt6-wayland fonts-dejavu-core; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks '$needed': $depends"
done
recommends=$(field Recommends)
[ "$recommends" = 'pipewire-pulse | pulseaudio' ] || fail "Recommends is '$recommends'"

dpkg-deb --extract "$deb" "$work/root"
found=$(cd "$work/root/usr" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
[ "$found" = "$(expected_files)" ] ||
    fail "the package's files differ from the expected ones:"$'\n'"$(diff <(expected_files) <(echo "$found"))"
outside=$(cd "$work/root" && find . -mindepth 1 -maxdepth 1 -not -name usr)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"

echo "package $(basename "$deb"): files, dependencies and section as expected"

# brindal-list's package: its own files, and no toolkit or sound library among its needs.
list_debs=("$work"/out/brindal-list_*.deb)
[ ${#list_debs[@]} -eq 1 ] || fail "expected one brindal-list_*.deb, found ${#list_debs[@]}"
list_deb=${list_debs[0]}
list_depends=$(dpkg-deb --field "$list_deb" Depends)
[[ $list_depends == *libc6* ]] || fail "brindal-list's Depends lacks libc6: $list_depends"
[[ $list_depends != *qt* && $list_depends != *fluidsynth* && $list_depends != *soundfont* ]] ||
    fail "brindal-list needs a toolkit or sound library: $list_depends"
dpkg-deb --extract "$list_deb" "$work/list"
found=$(cd "$work/list/usr" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
[ "$found" = "$(expected_list_files)" ] ||
    fail "brindal-list's files differ from the expected ones:"$'\n'"$(diff <(expected_list_files) <(echo "$found"))"
echo "package $(basename "$list_deb"): files and dependencies as expected"
