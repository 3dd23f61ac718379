#!/usr/bin/env bash
# Installs what is missing, builds Brindal for release under /usr with Debian's build and
# hardening flags (dpkg-buildflags) and packs it as two Debian packages:
# build/package/brindal_<version>_<arch>.deb, the window, ready for
# `sudo apt install ./build/package/brindal_*.deb`, and build/package/brindal-list_<version>_<arch>.deb,
# the command-line lister, which needs neither the toolkit nor a sound library.
# They depend on the libraries of the release they were built on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake takes no preprocessor flags of its own: they go with the compiler's.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build/deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDAL_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags"
cmake --build build/deb -j "${BRINDAL_JOBS:-$(nproc)}"
rm -f build/package/brindal_*.deb build/package/brindal-list_*.deb
cpack --config build/deb/CPackConfig.cmake -B build/package
ls build/package/brindal_*.deb build/package/brindal-list_*.deb
