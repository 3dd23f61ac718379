#!/usr/bin/env bash
# Installs what is missing, builds Brindal for release and packs it as a Debian package:
# build/package/brindal_<version>_<arch>.deb, ready for `sudo apt install ./build/package/brindal_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDAL_TESTS=OFF
cmake --build build/release
cpack --config build/release/CPackConfig.cmake -B build/package
ls build/package/brindal_*.deb
