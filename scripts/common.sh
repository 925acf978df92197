# shellcheck shell=sh
# What test.sh, demo.sh, bench.sh and coverage.sh share; sourced once root, the
# repository's folder, and build, the folder of the trees, are set.

# The number of jobs that builds and test runs take: KADREL_JOBS, or else
# the processors this process may use (nproc).
jobs=${KADREL_JOBS:-$(nproc)}
case "$jobs" in
'' | *[!0-9]* | 0*)
    echo "$(basename "$0"): KADREL_JOBS must be a whole number of at least 1, not \"$jobs\"" >&2
    exit 2
    ;;
esac
export KADREL_JOBS="$jobs"

# The one Wine prefix of every tree and script here: each takes about 700 MB,
# and they take turns at it (cmake/ReadyWine.sh).
wine_prefix="$build/wineprefix"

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
    cmake -S "$root" --preset "$configure_preset" -B "$configure_tree" \
        -DKADREL_WINEPREFIX="$wine_prefix" "$@"
}

# build_targets <tree> <target>...: builds the targets with $jobs jobs and
# shows how far the build is in a line for each tenth of it, from the
# generator's own progress ("[ 40%]" of Makefiles, "[12/30]" of Ninja); its
# other lines are dropped and its errors, on stderr, show as they come.
build_targets() {
    build_tree=$1
    shift
    {
        build_status=0
        cmake --build "$build_tree" -j "$jobs" --target "$@" || build_status=$?
        echo "build-exit:$build_status"
    } | awk '
        match($0, /^\[ *[0-9]+%\]/) { show(substr($0, 2, RLENGTH - 3) + 0) }
        match($0, /^\[[0-9]+\/[0-9]+\]/) {
            split(substr($0, 2, RLENGTH - 2), count, "/")
            show(count[1] * 100 / count[2])
        }
        /^build-exit:/ { exit substr($0, 12) + 0 }
        BEGIN { reached = -10 }
        function show(done,    step) {
            step = int(done / 10) * 10
            if (step > reached) {
                reached = step
                print "   " step "%"
                fflush()
            }
        }
    '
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

# start_wine [<owner>]: starts the prefix's wineserver, which stays until
# stop_wine, and readies the prefix as the tests' wine.start does
# (cmake/ReadyWine.sh), so that Wine's start-up is paid once; the tree's
# kadrel-hold-desktop must be built. The owner is this run of the script, or
# the one given (coverage.sh's tests take over its server). A wineserver that
# serves the prefix already, for the tests or another script, is not this
# script's to stop: the script says whose it is and ends without touching
# it.
start_wine() {
    wine_owner=${1:-"scripts/$(basename "$0") (process $$)"}
    echo "== starting Wine in $(shown "$WINEPREFIX")"
    sh "$root/cmake/ReadyWine.sh" start "$wine_owner" "$wine" "$wineserver" \
        "$wine_tree/bin/kadrel-hold-desktop.exe" || exit 1
}

# stop_wine: stops the prefix's wineserver, and everything in the prefix,
# when start_wine started it for this run.
stop_wine() {
    if [ -n "${wine_owner:-}" ]; then
        sh "$root/cmake/ReadyWine.sh" stop "$wine_owner" "$wineserver"
    fi
}
