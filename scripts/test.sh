#!/bin/sh
# Builds everything and runs all tests under Wine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADREL_BUILD_DIR:-$root/build}
jobs=$(nproc)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-x86_64.cmake"
cmake --build "$build" -j "$jobs"

# The tests start and stop a wineserver in the build tree's prefix; should the
# run be cut short, the one it left is stopped here.
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
trap 'WINEPREFIX="$build/wineprefix" "$wineserver" -k 2>/dev/null || true' EXIT

cd "$build"
ctest --output-on-failure -j "$jobs"
