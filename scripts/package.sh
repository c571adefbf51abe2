#!/usr/bin/env bash
# Builds the Debian package of Tabvault: a Release build with Debian's
# hardening flags, packed by CPack into build/package/tabvault_VERSION_amd64.deb.
# Install it with:  sudo apt-get install ./build/package/tabvault_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" >&2
build=${TABVAULT_PACKAGE_BUILD_DIR:-$top/build/package}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)" >&2
rm -f "$build"/tabvault_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/tabvault_*.deb
