#!/bin/sh
# Builds kadrel and prints the benchmark's table: the time of each exchange
# against the stand-in service beside the bare system calls it is made of,
# the heap blocks of one call, status throughput with 1 to 16 threads, the CPU
# a caller spends waiting for a service that is not running, memory growth
# over many calls, and the cost of a call-trace push and pop; then the
# machine's load, which the figures depend on. Extra arguments go to
# kadrel-bench (for example --calls 10000). The tree is build/ (the configure
# preset mingw); set KADREL_BUILD_DIR to build elsewhere. The build takes
# KADREL_JOBS jobs, by default as many as there are processors (nproc). It
# runs in the Wine prefix build/wineprefix, which the tests and the demo use
# too, one at a time.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADREL_BUILD_DIR:-$root/build}
. "$root/scripts/common.sh"

"$root/scripts/install-deps.sh"
echo "== configuring $(shown "$build")/"
configure mingw "$build" >/dev/null
echo "== building kadrel-bench, kadrel and kadrel-service"
build_targets "$build" kadrel-bench kadrel-hold-desktop
use_wine "$build" "$wine_prefix"

on_exit stop_wine
start_wine
loadBefore=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== running kadrel-bench${*:+ $*}"
"$wine" "$build/bin/kadrel-bench.exe" "$@"
echo "load average before the run $loadBefore, after it $(cut -d' ' -f1-3 /proc/loadavg)"
