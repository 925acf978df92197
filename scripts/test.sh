#!/bin/sh
# Builds everything and runs all tests under Wine, in three trees (the
# configure presets of CMakePresets.json): build/ with MinGW's GCC;
# build/ubsan, whose code has GCC's undefined-behaviour checks in it; and
# build/clang, built by clang with the library under the strictest warnings
# and tested under Wine's heap checks, clang-tidy checking the library and
# the tools as they compile. Set KADREL_BUILD_DIR to put the three elsewhere
# than build/.
# Builds and test runs take KADREL_JOBS jobs, by default as many as there
# are processors (nproc). The three trees' tests take turns at one Wine
# prefix, build/wineprefix, which the demo and the benchmark use too.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADREL_BUILD_DIR:-$root/build}
. "$root/scripts/common.sh"

"$root/scripts/install-deps.sh"

# preset_tree <configure preset>: the folder of that preset's tree.
preset_tree() {
    case "$1" in
    mingw) printf '%s' "$build" ;;
    mingw-ubsan) printf '%s' "$build/ubsan" ;;
    clang) printf '%s' "$build/clang" ;;
    esac
}
presets="mingw mingw-ubsan clang"

# Each tree's tests start and stop a wineserver in the prefix; should the
# run be cut short, the one a tree's tests left is stopped here, and only
# that one: a server that serves the prefix for another run is not ours.
stop_wineservers() {
    for preset in $presets; do
        tree=$(preset_tree "$preset")
        prefix=$(cached "$tree" KADREL_WINEPREFIX)
        wineserver=$(cached "$tree" WINESERVER_EXECUTABLE)
        if [ -n "$prefix" ] && [ -x "$wineserver" ]; then
            WINEPREFIX="$prefix" sh "$root/cmake/ReadyWine.sh" stop \
                "the tests of $(cached "$tree" CMAKE_CACHEFILE_DIR)" "$wineserver"
        fi
    done
}
on_exit stop_wineservers

# run_tree <configure preset>: configures, builds and tests its tree. In a
# preset's own folder the build and test presets are used as they are; they
# cannot follow a tree to another folder, so there ctest runs in the tree
# with the test presets' options.
run_tree() {
    tree=$(preset_tree "$1")
    echo "== configuring $(shown "$tree")/"
    configure "$1" "$tree"
    echo "== building $(shown "$tree")/"
    if [ -z "${KADREL_BUILD_DIR:-}" ]; then
        cmake --build --preset "$1" -j "$jobs"
        echo "== testing $(shown "$tree")/"
        ctest --preset "$1" -j "$jobs"
    else
        cmake --build "$tree" -j "$jobs"
        echo "== testing $(shown "$tree")/"
        ctest --test-dir "$tree" --output-on-failure --no-tests=error -j "$jobs"
    fi
}

for preset in $presets; do
    run_tree "$preset"
done

# The tests that prove the checks of a tree are in it: a tree that lost one
# would pass without proving anything.
require_test() {
    ctest --test-dir "$(preset_tree "$1")" -N | grep -q ": $2\$" || {
        echo "test.sh: $(shown "$(preset_tree "$1")")/ has no test $2" >&2
        exit 1
    }
}
require_test mingw-ubsan 'ubsan[.]traps'
require_test clang 'verdict[.]heap_misuse_fails'
require_test clang 'lint[.]clang_tidy'
