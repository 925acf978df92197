# shellcheck shell=sh
# What test.sh, demo.sh, bench.sh and coverage.sh share; sourced once root, the
# repository's folder, is set.

# A folder of the repository as the reader would type it: build (callers add
# the slash of a folder).
shown() {
    case "$1" in
    "$root"/*) printf '%s' "${1#"$root"/}" ;;
    *) printf '%s' "$1" ;;
    esac
}

# configure <preset> <tree> [<cmake option>...]: configures <tree> with a
# configure preset of CMakePresets.json, which names the toolchain and the
# options of each kind of tree; only its folder can differ (KADREL_BUILD_DIR),
# and a tree that is no preset's own (coverage.sh's) adds options of its own.
configure() {
    # sh has no local variables: these names are the function's alone.
    configure_preset=$1 configure_tree=$2
    shift 2
    cmake -S "$root" --preset "$configure_preset" -B "$configure_tree" "$@"
}

# cached <tree> <variable>: the value of a variable in <tree>'s CMake cache,
# empty when the tree or the variable is not there.
cached() {
    [ -f "$1/CMakeCache.txt" ] || return 0
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# use_wine <tree> <prefix>: sets wine and wineserver to the programs that
# <tree>'s tests run under, and the environment for a Wine prefix of the
# script's own. The toolchain file finds the programs, once, and the tree's
# cache keeps them.
use_wine() {
    wine_tree=$1
    wine=$(cached "$1" WINE64_EXECUTABLE)
    wineserver=$(cached "$1" WINESERVER_EXECUTABLE)
    if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
        echo "$(shown "$1")/ knows no wine64 or wineserver: install wine64 (scripts/install-deps.sh does)" >&2
        exit 1
    fi
    export WINEPREFIX="$2" WINEDEBUG=-all DISPLAY='' WAYLAND_DISPLAY=''
}

# on_exit <command>: runs <command> when the script ends, also when it is cut
# short (Ctrl-C, or a reader such as head that stops early): a wineserver
# left running would keep the next run from starting its own.
on_exit() {
    trap "$1" EXIT
    trap 'exit 130' HUP INT PIPE TERM
}

# start_wine: starts the prefix's wineserver, which stays until
# "$wineserver" -k, and readies the prefix as the tests' wine.start does
# (cmake/ReadyWine.sh), so that Wine's start-up is paid once; the tree's
# kadrel-hold-desktop must be built.
# A wineserver that already serves the prefix (a run of this script still
# going, or one started by hand) is not this script's to stop: it says so and
# ends without touching it.
start_wine() {
    echo "== starting Wine in $(shown "$WINEPREFIX")"
    mkdir -p "$WINEPREFIX"
    if ! "$wineserver" -p </dev/null >/dev/null 2>&1; then
        trap - EXIT
        echo "$(basename "$0"): a wineserver already serves $(shown "$WINEPREFIX"); when nothing else uses it, stop it with: WINEPREFIX=$WINEPREFIX $wineserver -k" >&2
        exit 1
    fi
    sh "$root/cmake/ReadyWine.sh" "$wine" "$wine_tree/bin/kadrel-hold-desktop.exe"
}
