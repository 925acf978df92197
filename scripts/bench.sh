#!/bin/sh
# Builds kadrel and prints the benchmark's table: the time of each exchange
# against the stand-in service beside the bare system calls it is made of,
# the heap blocks of one call, status throughput with 1 to 16 threads, the CPU
# a caller spends waiting for a service that is not running, memory growth
# over many calls, and the cost of a call-trace push and pop; then the
# machine's load, which the figures depend on. Extra arguments go to
# kadrel-bench (for example --calls 10000). Set KADREL_BUILD_DIR to build
# elsewhere than build/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADREL_BUILD_DIR:-$root/build}

# A folder of the repository is shown as the reader would type it: build/.
shown() {
    case "$1" in
    "$root"/*) printf '%s' "${1#"$root"/}" ;;
    *) printf '%s' "$1" ;;
    esac
}

"$root/scripts/install-deps.sh"
echo "== configuring $(shown "$build")/"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-x86_64.cmake" >/dev/null
echo "== building kadrel-bench, kadrel and kadrel-service"
cmake --build "$build" -j "$(nproc)" --target kadrel-bench >/dev/null

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
export WINEPREFIX="$build/bench-wineprefix" WINEDEBUG=-all DISPLAY= WAYLAND_DISPLAY=

echo "== starting Wine in $(shown "$WINEPREFIX")"
mkdir -p "$WINEPREFIX"
"$wineserver" -p </dev/null >/dev/null 2>&1
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# A run cut short (Ctrl-C, or a reader such as head that stops early) still
# stops the prefix's wineserver, or the next run could not start its own.
trap 'exit 130' HUP INT PIPE TERM
"$wine" wineboot </dev/null >/dev/null 2>&1
loadBefore=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== running kadrel-bench${*:+ $*}"
"$wine" "$build/bin/kadrel-bench.exe" "$@"
echo "load average before the run $loadBefore, after it $(cut -d' ' -f1-3 /proc/loadavg)"
