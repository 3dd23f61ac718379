#!/usr/bin/env bash
# Builds the libraries the Windows program links, Qt 6, libfluidsynth and GLib with what GLib
# needs in its turn, from Debian's own source packages with Debian's mingw-w64 cross compiler,
# and unpacks them into a folder of the build tree:
#   scripts/windows-deps.sh DESTINATION
#   scripts/windows-deps.sh --cached     succeeds when the cache holds them, building nothing
# The sources come through apt with a private configuration and state (a deb-src list of the
# mirror the machine's apt already uses), so the machine's own apt is left as it was. The built
# libraries are kept in a cache outside the clone, one per key (the sources' versions, the
# configure lines below and the compilers), so that a later run only unpacks them:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/brindal/windows-deps/KEY/deps.tar.gz
# BRINDAL_JOBS caps the parallel jobs of a build (the number of processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
destination=${1:?usage: $0 DESTINATION|--cached}
jobs=${BRINDAL_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32

# The source packages: Qt and GLib as Debian 12 has them; FluidSynth as Debian 13 has it, for its
# WASAPI output.
sources=(
    bookworm:qt6-base=6.4.2+dfsg-10
    bookworm:libffi=3.4.4-1
    bookworm:pcre2=10.42-1
    bookworm:zlib=1:1.2.13.dfsg-1
    bookworm:gettext=0.21-12
    bookworm:glib2.0=2.74.6-2+deb12u9
    trixie:fluidsynth=2.4.4+dfsg-1+deb13u3
)

# Qt's host tools (moc, rcc, uic) are the build machine's own, of the same version. Of Qt's
# modules only Core, Gui and Widgets are built, and Test, which the window's tests use.
qt_configure=(
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF
    -DFEATURE_icu=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF -DFEATURE_harfbuzz=ON
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF
    # The program reads no image file and no rich text: the readers of JPEG, GIF, icons and
    # Markdown, and the concurrent module, would only take building time.
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_textmarkdownreader=OFF
    -DFEATURE_textmarkdownwriter=OFF -DFEATURE_concurrent=OFF
    # Debian's tarball leaves out 3rdparty/wintab, which tablet events need; DirectWrite 3 is
    # built only as part of the Direct2D plugin's font engine.
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
    -DFEATURE_accessibility=ON
    # Widgets, dialogs and documents the program never shows (it has one window of buttons and
    # a list, Qt's own file dialog and message boxes, and Fusion's style), and the undo stack.
    # (The main window's tool bar stays, which the widgets' compatibility code includes; the
    # table view and the input dialog too, which Windows' own style includes.)
    -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF -DFEATURE_dockwidget=OFF
    -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_tablewidget=OFF
    -DFEATURE_columnview=OFF -DFEATURE_datawidgetmapper=OFF -DFEATURE_textbrowser=OFF
    -DFEATURE_syntaxhighlighter=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF
    -DFEATURE_splashscreen=OFF -DFEATURE_keysequenceedit=OFF -DFEATURE_commandlinkbutton=OFF
    -DFEATURE_toolbox=OFF -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF
    -DFEATURE_fontcombobox=OFF -DFEATURE_wizard=OFF -DFEATURE_errormessage=OFF
    -DFEATURE_progressdialog=OFF -DFEATURE_undoview=OFF -DFEATURE_undocommand=OFF
    -DFEATURE_undostack=OFF -DFEATURE_undogroup=OFF -DFEATURE_style_stylesheet=OFF
    -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_movie=OFF
    -DFEATURE_systemtrayicon=OFF -DFEATURE_sessionmanager=OFF
    # Optimised at -O1 rather than with Qt's own -O3 for Core and Gui and -O2 for the rest: that
    # compiles in four fifths of the time, and a window of buttons and one list draws fast at
    # either.
    -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON
    -DCMAKE_C_FLAGS_RELEASE="-DNDEBUG -O1" -DCMAKE_CXX_FLAGS_RELEASE="-DNDEBUG -O1"
)
ffi_configure=(--disable-static --enable-shared --disable-docs --disable-multi-os-directory)
pcre2_configure=(--disable-static --enable-shared --enable-pcre2-8 --disable-pcre2grep-jit)
zlib_configure=(--static)
intl_configure=(--disable-static --enable-shared --disable-java --disable-csharp
    --disable-libasprintf --disable-openmp --disable-curses --without-emacs
    --without-libiconv-prefix)
# FluidSynth takes only GLib's threads, locks and tables, which -O1 makes fast enough, in less
# building time than -O3.
glib_configure=(
    --buildtype=release -Doptimization=1 --wrap-mode=nodownload -Dtests=false
    -Dinstalled_tests=false -Dnls=disabled -Dman=false -Dgtk_doc=false -Ddtrace=false
    -Dsystemtap=false -Dsysprof=disabled -Dlibelf=disabled -Dselinux=disabled -Dlibmount=disabled
    -Dxattr=false -Dglib_debug=disabled
)
# Windows 10's API, without which FluidSynth hides the locking its WASAPI output uses.
fluidsynth_configure=(
    -DCMAKE_BUILD_TYPE=Release -Dwindows-version=0x0A00
    -Denable-dsound=ON -Denable-wasapi=ON -Denable-waveout=ON -Denable-winmidi=OFF
    -Denable-aufile=OFF -Denable-dbus=OFF -Denable-ipv6=OFF -Denable-jack=OFF -Denable-ladspa=OFF
    -Denable-libinstpatch=OFF -Denable-libsndfile=OFF -Denable-midishare=OFF -Denable-network=OFF
    -Denable-oss=OFF -Denable-sdl2=OFF -Denable-sdl3=OFF -Denable-pulseaudio=OFF
    -Denable-pipewire=OFF -Denable-readline=OFF -Denable-openmp=OFF -Denable-portaudio=OFF
)

unpack_sources() {
    local dsc
    for dsc in "$work"/src/*.dsc; do
        dpkg-source --no-check -x "$dsc" "$work/src/$(basename "${dsc%%_*}")" >/dev/null &
    done
    wait
}

# Each build installs into $work/prefix; those after Qt find what the earlier ones installed
# there through pkg-config and the cross toolchain's search root.
fetch_sources() {
    # apt's state for these sources is private, beside the caches; the mirror is the machine's.
    local apt=${cache%/*}/apt mirror suite dsc
    mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' |
        awk '$2 !~ /-/ { print $1; exit }')
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    : >"$apt/sources.list"
    for suite in $(printf '%s\n' "${@%%:*}" | sort -u); do
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
            "$mirror $suite main" >>"$apt/sources.list"
    done
    local private=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/none"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    # As root, apt would hand the download to its own user, who may not write these folders.
    [ "$(id -u)" -ne 0 ] || private+=(-o APT::Sandbox::User=root)
    timed sources apt-get "${private[@]}" -qq update
    mkdir -p "$work/src"
    (cd "$work/src" && timed sources apt-get "${private[@]}" -qq source --download-only "${@#*:}")
    timed sources unpack_sources
    # What the packages made of them must carry: Debian's account of each source's licences.
    mkdir -p "$work/prefix/share/licences"
    for dsc in "$work"/src/*.dsc; do
        dsc=$(basename "${dsc%%_*}")
        cp "$work/src/$dsc/debian/copyright" "$work/prefix/share/licences/$dsc"
    done
    cat >"$work/toolchain.cmake" <<EOF
include($root/cmake/mingw-w64-x86_64.cmake)
list(PREPEND CMAKE_FIND_ROOT_PATH $work/prefix)
EOF
    # HarfBuzz is written to be compiled as one unit (its harfbuzz.cc includes its sources): so
    # compiled, its headers are read once rather than for each of its fifty sources, in some 40
    # seconds of one processor instead of some 300.
    cat >"$work/qt-harfbuzz.cmake" <<EOF
cmake_language(DEFER DIRECTORY \${CMAKE_SOURCE_DIR} CALL set_target_properties BundledHarfbuzz
               PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
EOF
    cat >"$work/cross.ini" <<EOF
[binaries]
c = '$triple-gcc-posix'
cpp = '$triple-g++-posix'
ar = '$triple-ar'
strip = '$triple-strip'
windres = '$triple-windres'
pkgconfig = 'pkg-config'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
[properties]
pkg_config_libdir = '$work/prefix/lib/pkgconfig'
[built-in options]
c_args = ['-I$work/prefix/include']
c_link_args = ['-L$work/prefix/lib']
cpp_args = ['-I$work/prefix/include']
cpp_link_args = ['-L$work/prefix/lib']
EOF
}

step() { echo "-- $1 (at $(($(date +%s) - started)) s)"; }
# Runs a command of a part of the build (NAME and the command), adding its time on the clock and
# on the processors to the list that the end of the build shows.
timed() {
    local what=build status=0
    case " ${*:2} " in
    *" install "* | *" --install "*) what=install ;;
    *configure* | *" setup "* | *" -S "*) what=configure ;;
    esac
    [ "$1" != sources ] || what=${2##*/}
    local TIMEFORMAT="%R %U %S  $1 $what"
    { time "${@:2}" 2>&3 3>&- || status=$?; } 3>&2 2>>"$cache/times"
    return "$status"
}
# Runs a build command into the package's log; on failure shows the log's end.
logged() {
    timed "$1" "${@:2}" >>"$work/$1.log" 2>&1 || { tail -40 "$work/$1.log"; return 1; }
}

build_cmake() {
    local name=$1
    shift
    step "$name"
    logged "$name" cmake -S "$work/src/$name" -B "$work/build/$name" -G Ninja \
        --toolchain "$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$work/prefix" "$@"
    logged "$name" cmake --build "$work/build/$name" -j "$jobs"
    logged "$name" cmake --install "$work/build/$name"
}

# NAME FOLDER (the configure script's, inside the sources) TARGET (the folder built and
# installed, or "." for all) and the configure options.
build_autotools() {
    local name=$1 folder=$2 target=$3
    shift 3
    step "$name"
    # Debian's patches leave some of the inputs of the configure step newer than what is made
    # from them, and make would then run Automake's tools again.
    local made
    for made in aclocal.m4 configure Makefile.in config.h.in; do
        find "$work/src/$name" -name "$made" -exec touch {} +
    done
    mkdir -p "$work/build/$name"
    cd "$work/build/$name"
    logged "$name" "$work/src/$name/$folder/configure" --host=$triple --prefix="$work/prefix" \
        CC=$triple-gcc-posix CXX=$triple-g++-posix CPPFLAGS="-I$work/prefix/include" \
        LDFLAGS="-L$work/prefix/lib" "$@"
    logged "$name" make -C "$target" -j "$jobs"
    logged "$name" make -C "$target" install
    cd "$root"
}

# Debian's zlib source leaves out the win32 folder that its CMake build wants for the DLL's
# resources; its own configure builds the static library, which GLib links in.
build_zlib() {
    step zlib
    mkdir -p "$work/build"
    cp -a "$work/src/zlib" "$work/build/zlib"
    cd "$work/build/zlib"
    CHOST=$triple CC=$triple-gcc-posix logged zlib ./configure --prefix="$work/prefix" "$@"
    logged zlib make -j "$jobs" libz.a
    logged zlib make install
    cd "$root"
}

build_glib() {
    step glib2.0
    logged glib2.0 meson setup "$work/build/glib2.0" "$work/src/glib2.0" \
        --cross-file "$work/cross.ini" --prefix "$work/prefix" --libdir lib "$@"
    logged glib2.0 ninja -C "$work/build/glib2.0" -j "$jobs"
    logged glib2.0 meson install -C "$work/build/glib2.0"
}

build_fluidsynth() {
    PKG_CONFIG_LIBDIR=$work/prefix/lib/pkgconfig build_cmake fluidsynth "$@"
    # Its pkg-config file names the library as on Linux; the import library has the DLL's
    # version in its name.
    local import
    import=$(basename "$(ls "$work"/prefix/lib/libfluidsynth*.dll.a)" .dll.a)
    sed -i "s|-lfluidsynth\b|-l${import#lib}|" "$work/prefix/lib/pkgconfig/fluidsynth.pc"
}

# The key: this script, which holds the sources' versions and every configure line, the cross
# toolchain, the compiler, and the host's Qt tools.
key=$( {
    cat "$0" cmake/mingw-w64-x86_64.cmake
    "$triple-g++-posix" --version | head -n 1
    dpkg-query -W -f='${Version}\n' qt6-base-dev-tools
} | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/brindal/windows-deps/$key
archive=$cache/deps.tar.gz

if [ "$destination" = --cached ]; then
    [ -f "$archive" ]
    exit
fi
if [ ! -f "$archive" ]; then
    echo "== Windows libraries: building them from Debian's sources (once, into $cache)"
    started=$(date +%s)
    work=$cache/work
    rm -rf "$work"
    mkdir -p "$work"
    : >"$cache/times"
    fetch_sources "${sources[@]}"
    # Qt needs none of the others: it builds beside them, its configure steps and theirs, which
    # run on one processor each, filling the others.
    build_cmake qt6-base "${qt_configure[@]}" \
        -DCMAKE_PROJECT_QtBase_INCLUDE="$work/qt-harfbuzz.cmake" &
    qt=$!
    build_autotools libffi . . "${ffi_configure[@]}"
    build_autotools pcre2 . . "${pcre2_configure[@]}"
    build_zlib "${zlib_configure[@]}"
    # Of GNU gettext, only its runtime library, libintl, which GLib's translations call.
    build_autotools gettext gettext-runtime intl "${intl_configure[@]}"
    build_glib "${glib_configure[@]}"
    build_fluidsynth "${fluidsynth_configure[@]}"
    wait "$qt"
    timed archive tar -C "$work/prefix" -czf "$archive.part" .
    echo "$work/prefix" >"$cache/prefix"
    mv "$archive.part" "$archive"
    rm -rf "$work"
    echo "The Windows libraries took $(($(date +%s) - started)) s to build; each step's seconds" \
        "on the clock, in user and in system time:"
    cat "$cache/times"
    echo "The processors' time in user and in system time, the script's own, then that of the" \
        "commands it ran:"
    times
fi

rm -rf "$destination"
mkdir -p "$destination"
tar -C "$destination" -xzf "$archive"
# The pkg-config files name the folder the libraries were built into.
destination=$(cd "$destination" && pwd)
built_prefix=$(cat "$cache/prefix")
find "$destination/lib/pkgconfig" -name '*.pc' -exec sed -i "s|$built_prefix|$destination|g" {} +
echo "Windows libraries in $destination (key $key)"
