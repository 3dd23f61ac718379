#!/usr/bin/env bash
# Builds the whole of Brindal for 64-bit Windows with Debian's mingw-w64 cross compiler, against
# the libraries scripts/windows-deps.sh builds from Debian's sources (once; after that they are
# unpacked from its cache), and packs it two ways in build/windows-package:
#   brindal-VERSION-windows-x64.zip         the portable folder Brindal/: unpack and run
#                                           brindal.exe; the soundfont comes with it
#   brindal-VERSION-windows-x64-setup.exe   the same files as an installer (Debian's NSIS), with
#                                           a menu entry, "Open with" for MIDI files and an
#                                           uninstaller
# Installs what is missing first (never removing a package), with sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows
jobs=${BRINDAL_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32

deps=$PWD/build/windows-deps
scripts/windows-deps.sh "$deps"

echo "== the whole program for Windows"
build=build/windows-app
PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig cmake -S . -B "$build" -G Ninja \
    --toolchain cmake/mingw-w64-x86_64.cmake -DBRINDAL_WINDOWS_DEPS="$deps" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DBRINDAL_WERROR=ON -DBRINDAL_TESTS=OFF -DCMAKE_INSTALL_BINDIR=. \
    >/dev/null
cmake --build "$build" -j "$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

out=build/windows-package
stage=$out/Brindal
rm -rf "$out"
mkdir -p "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
find "$stage" -name '*.dll' -o -name '*.exe' | xargs $triple-strip --strip-unneeded

# The soundfont that plays when the user has put none of their own beside the program.
cp /usr/share/sounds/sf2/TimGM6mb.sf2 "$stage/"

# Each part's licence: the program's, the soundfont's (GPL 2, whose text goes with it), and
# Debian's copyright files of the libraries' sources and of the compiler's runtime.
licences=$stage/licences
mkdir -p "$licences"
cp LICENSE "$licences/brindal.txt"
cp /usr/share/doc/timgm6mb-soundfont/copyright "$licences/TimGM6mb.txt"
cp /usr/share/common-licenses/GPL-2 "$licences/GPL-2.txt"
# (zlib is linked into GLib's DLL; libffi, which only GObject needs, is not in the folder).
for source in qt6-base fluidsynth glib2.0 pcre2 gettext zlib; do
    cp "$deps/share/licences/$source" "$licences/$source.txt"
done
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$licences/mingw-w64.txt"

# Every DLL a program or library of the folder loads is in the folder or one of Windows' own,
# which the cross compiler has an import library for.
system_dll() {
    local name=${1,,}
    [[ $name == api-ms-win-* ]] || [ -f "/usr/$triple/lib/lib${name%.dll}.a" ]
}
missing=0
while read -r binary; do
    folder=$(dirname "$binary")
    for dll in $($triple-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
        if ! system_dll "$dll" && [ -z "$(find "$stage" -maxdepth 1 -iname "$dll")" ]; then
            echo "${binary#"$stage"/} loads $dll, which is not in the folder" >&2
            missing=1
        fi
    done
done < <(find "$stage" -name '*.dll' -o -name '*.exe')
[ "$missing" -eq 0 ]

zip_name=brindal-$version-windows-x64.zip
(cd "$out" && zip -q -r -9 "$zip_name" Brindal)

# The uninstaller removes the files the installer put in, by name, and the folders if empty.
{
    (cd "$stage" && find . -type f | sort) | while read -r file; do
        printf 'Delete "$INSTDIR\\%s"\n' "$(echo "${file#./}" | tr / '\\')"
    done
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r folder; do
        printf 'RMDir "$INSTDIR\\%s"\n' "$(echo "${folder#./}" | tr / '\\')"
    done
} >"$out/uninstall-files.nsh"
setup_name=brindal-$version-windows-x64-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DOUTFILE="$PWD/$out/$setup_name" \
    desktop/windows/brindal.nsi >/dev/null

echo "Windows packages:"
ls -l "$out/$zip_name" "$out/$setup_name"
