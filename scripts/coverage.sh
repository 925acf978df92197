#!/bin/sh
# Builds kadrel with GCC's coverage counters in a tree of its own,
# build/coverage (the configure preset mingw with KADREL_COVERAGE), runs all
# its tests under Wine with CTest, and prints gcovr's per-file tables, lines
# and then branches, of the library (base/, client/, core/, protocol/,
# spooler/) and the tools (tools/). It judges nothing: there is no floor,
# and neither scripts/test.sh nor CI runs it. Tests that fail are named after
# the tables, and the script then exits with 1. Set KADREL_BUILD_DIR to put the
# tree in <dir>/coverage instead. The build and the tests take KADREL_JOBS
# jobs, by default as many as there are processors (nproc). The tests run in
# the Wine prefix build/wineprefix, which the other trees, the demo and the
# benchmark use too, one at a time.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADREL_BUILD_DIR:-$root/build}
. "$root/scripts/common.sh"
tree=$build/coverage

# gcovr turns the counters into the tables. It comes from Debian, as
# everything else does (PyPI is not reachable here); only this script needs
# it.
"$root/scripts/install-deps.sh" gcovr

# Debug: without optimisation each line keeps code of its own, so a line's
# count is that line's. Optimised (the default RelWithDebInfo), a line never
# reached can be merged into a neighbour or dropped and go unreported, and
# the compiler's own lines (a destructor's, an inlined copy's) are counted.
echo "== configuring $(shown "$tree")/"
configure mingw "$tree" -DKADREL_COVERAGE=ON -DCMAKE_BUILD_TYPE=Debug
# The gcov that reads the counters is the compiler's own, MinGW's, which the
# tree's configuration found beside its g++.
gcov=$(cached "$tree" KADREL_GCOV)
if [ ! -x "$gcov" ]; then
    echo "coverage.sh: $(shown "$tree")/ knows no gcov of its compiler (KADREL_GCOV)" >&2
    exit 1
fi
echo "== building $(shown "$tree")/"
cmake --build "$tree" -j "$jobs"

use_wine "$tree" "$(cached "$tree" KADREL_WINEPREFIX)"
# The server is started for the tree's tests, whose wine.start takes it over
# and whose wine.stop ends it when CTest gets that far; should the run be cut
# short before, it is stopped here.
on_exit stop_wine
start_wine "the tests of $(cached "$tree" CMAKE_CACHEFILE_DIR)"

# Counters add up across runs: those of an earlier run, or of objects since
# rebuilt, would be counted with this one's. The prefix is left alone (its
# z: drive is a link to /).
echo "== clearing the counters of earlier runs"
find "$tree" -path "$WINEPREFIX" -prune -o -name '*.gcda' -exec rm -f {} +
failed_log="$tree/Testing/Temporary/LastTestsFailed.log"
rm -f "$failed_log"

echo "== testing $(shown "$tree")/"
# A failed test still leaves the counters of what it ran: the tables come
# first, the verdict after them.
tests_passed=yes
ctest --test-dir "$tree" --output-on-failure --no-tests=error -j "$jobs" || tests_passed=no

# gcovr walks the tree for counters and follows links: the prefix, whose
# dosdevices/z: is a link to /, would lead it through the whole file system
# and to other trees' counters, so it is skipped (its real path as a regular
# expression, which gcovr matches against real paths). gcov runs in the tree
# (--object-directory), so that its scratch files land there, not in the
# sources. Only the library's and the tools' sources are reported, named from
# the repository's folder. The branches counted are the code's own
# conditions: the edges to an exception handler that every call which may
# throw has, and branches on lines with no code of their own, are left out.
# gcovr runs on one thread: this version hangs, instead of stopping, when a
# worker of its -j meets gcov output it cannot read (such as the negative
# counts of counters updated without atomics), and one thread takes a few
# seconds.
prefix_pattern=$(cd "$WINEPREFIX" && pwd -P | sed 's#[][\.*^$+?(){}|]#\\&#g')
report="$tree/coverage.json"
echo "== reading the counters with $(basename "$gcov")"
cd "$root"
read_counters=yes
gcovr --root "$root" --gcov-executable "$gcov" --object-directory "$tree" \
    --exclude-directories "$prefix_pattern\$" \
    --filter 'base/' --filter 'client/' --filter 'core/' --filter 'protocol/' --filter 'spooler/' --filter 'tools/' \
    --exclude-throw-branches --exclude-unreachable-branches \
    --json "$report" "$tree" || read_counters=no

if [ "$read_counters" = yes ]; then
    echo "== lines of base/, client/, core/, protocol/, spooler/ and tools/"
    gcovr --add-tracefile "$report" --txt
    echo "== branches of base/, client/, core/, protocol/, spooler/ and tools/"
    gcovr --add-tracefile "$report" --txt --branches
fi

# The verdict comes last, where it is seen: what failed, if anything.
if [ "$tests_passed" = no ]; then
    # A program that ended by itself wrote its counters; one that was killed
    # (a Timeout) wrote none.
    echo "coverage.sh: these tests failed under coverage:" >&2
    if [ -f "$failed_log" ]; then
        sed 's/^[0-9]*:/  /' "$failed_log" >&2
    else
        echo "  (CTest named none: see its output above)" >&2
    fi
fi
if [ "$read_counters" = no ]; then
    echo "coverage.sh: gcovr could not read the counters (its message is above): no tables" >&2
fi
[ "$tests_passed" = yes ] && [ "$read_counters" = yes ]
