#!/bin/sh
# Builds everything and runs all tests under Wine, in two trees: the normal
# one, and build/ubsan, whose code has GCC's undefined-behaviour checks in it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADREL_BUILD_DIR:-$root/build}
ubsan=$build/ubsan
jobs=$(nproc)

"$root/scripts/install-deps.sh"

# The tests start and stop a wineserver in each tree's prefix; should the run
# be cut short, the ones it left are stopped here.
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
stop_wineservers() {
    for tree in "$build" "$ubsan"; do
        WINEPREFIX="$tree/wineprefix" "$wineserver" -k 2>/dev/null || true
    done
}
trap stop_wineservers EXIT

# A tree as the progress lines name it: relative to the repository when in it.
shown() {
    case $1 in
    "$root"/*) echo "${1#"$root"/}/" ;;
    *) echo "$1/" ;;
    esac
}

# run_tree <folder> [cmake options...]
run_tree() {
    dir=$1
    shift
    echo "== configuring $(shown "$dir")"
    cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-x86_64.cmake" "$@"
    echo "== building $(shown "$dir")"
    cmake --build "$dir" -j "$jobs"
    echo "== testing $(shown "$dir")"
    (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

run_tree "$build" -DKADREL_UBSAN=OFF
run_tree "$ubsan" -DKADREL_UBSAN=ON
# Its test ubsan.traps proves that the checks are compiled in; a sanitised
# tree that lost it would pass without proving anything.
(cd "$ubsan" && ctest -N | grep -q ': ubsan[.]traps$') || {
    echo "test.sh: $(shown "$ubsan") has no test ubsan.traps" >&2
    exit 1
}
