#!/bin/sh
# Builds everything and runs all tests under Wine, in two trees: the normal
# one, and build/ubsan, whose code has GCC's undefined-behaviour checks in it
# (the configure presets mingw and mingw-ubsan). Set KADREL_BUILD_DIR to put
# them elsewhere than build/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/common.sh"
build=${KADREL_BUILD_DIR:-$root/build}
ubsan=$build/ubsan
jobs=$(nproc)

"$root/scripts/install-deps.sh"

# The tests start and stop a wineserver in each tree's prefix; should the run
# be cut short, the ones it left are stopped here.
stop_wineservers() {
    for tree in "$build" "$ubsan"; do
        prefix=$(cached "$tree" KADREL_WINEPREFIX)
        wineserver=$(cached "$tree" WINESERVER_EXECUTABLE)
        if [ -n "$prefix" ] && [ -x "$wineserver" ]; then
            WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
        fi
    done
}
on_exit stop_wineservers

# run_tree <configure preset> <folder>
run_tree() {
    echo "== configuring $(shown "$2")/"
    configure "$1" "$2"
    echo "== building $(shown "$2")/"
    cmake --build "$2" -j "$jobs"
    echo "== testing $(shown "$2")/"
    # The test presets cannot follow a tree to another folder: ctest runs in
    # the tree, with their options.
    ctest --test-dir "$2" --output-on-failure --no-tests=error -j "$jobs"
}

run_tree mingw "$build"
run_tree mingw-ubsan "$ubsan"
# Its test ubsan.traps proves that the checks are compiled in; a sanitised
# tree that lost it would pass without proving anything.
ctest --test-dir "$ubsan" -N | grep -q ': ubsan[.]traps$' || {
    echo "test.sh: $(shown "$ubsan")/ has no test ubsan.traps" >&2
    exit 1
}
