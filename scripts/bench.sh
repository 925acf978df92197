#!/bin/sh
# Builds kadrel and prints the benchmark's figures: round trips and latency of
# both exchanges against the stand-in service, memory growth over many calls,
# and the cost of a call-trace push and pop. Extra arguments go to
# kadrel-bench (for example --calls 10000).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADREL_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)" --target kadrel-bench >/dev/null

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
export WINEPREFIX="$build/bench-wineprefix" WINEDEBUG=-all DISPLAY= WAYLAND_DISPLAY=

mkdir -p "$WINEPREFIX"
"$wineserver" -p </dev/null >/dev/null 2>&1
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot </dev/null >/dev/null 2>&1
"$wine" "$build/bin/kadrel-bench.exe" "$@"
