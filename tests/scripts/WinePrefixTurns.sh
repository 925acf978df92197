#!/bin/sh
# cmake/ReadyWine.sh over stand-ins of wineserver and wine64: the Wine prefix
# that the trees, the demo and the benchmark share is one owner's at a time.
# A start for another owner while a server serves the prefix fails with a
# line naming whose it is, and leaves it running; a stop stops only its own
# owner's server; a start for the same owner (a run cut short) takes its
# server over; and a server started by hand is nobody's to stop.
#   WinePrefixTurns.sh <ReadyWine.sh> <work folder>
set -eu
ready=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
export WINEPREFIX="$work/prefix"

# The server's state is a file; -p fails with 2 while it runs, as
# wineserver does.
wineserver="$work/bin/wineserver"
cat >"$wineserver" <<'TOOL'
#!/bin/sh
case "$1" in
-p) [ -e "$WINEPREFIX/running" ] && exit 2
    mkdir -p "$WINEPREFIX" && : >"$WINEPREFIX/running" ;;
-k) [ -e "$WINEPREFIX/running" ] || exit 1
    rm -f "$WINEPREFIX/running" ;;
esac
TOOL
# wineboot does nothing; the desktop holder says that it holds the desktop.
wine="$work/bin/wine64"
cat >"$wine" <<'TOOL'
#!/bin/sh
[ "$1" = wineboot ] || echo "desktop held"
TOOL
chmod +x "$wineserver" "$wine"
holder=kadrel-hold-desktop.exe

failed=0
steps=0
# step <what> <action> <owner> <exit code> <stderr> <server running: yes or no>
step() {
    steps=$((steps + 1))
    exit_code=0
    if [ "$2" = start ]; then
        sh "$ready" start "$3" "$wine" "$wineserver" "$holder" 2>"$work/err" || exit_code=$?
    else
        sh "$ready" stop "$3" "$wineserver" 2>"$work/err" || exit_code=$?
    fi
    running=no
    [ -e "$WINEPREFIX/running" ] && running=yes
    problems=""
    [ "$exit_code" = "$4" ] || problems="$problems exit code $exit_code, not $4;"
    [ "$(cat "$work/err")" = "$5" ] || problems="$problems stderr differs: $(cat "$work/err");"
    [ "$running" = "$6" ] || problems="$problems server running: $running, not $6;"
    if [ -n "$problems" ]; then
        failed=$((failed + 1))
        echo "FAILED step $steps, $1:$problems"
    else
        echo "passed step $steps, $1"
    fi
}

# in_use <owner now> <owner asking>: the line of a start that is refused.
in_use() {
    echo "the Wine prefix $WINEPREFIX is in use: its wineserver runs for $1; $2 must have it" \
        "alone: wait until that ends, or, when nothing uses the prefix any more, stop it with:" \
        "WINEPREFIX=$WINEPREFIX $wineserver -k"
}

step "the first start takes the prefix" start "the tests of build" 0 "" yes
step "another owner's start is refused" start "scripts/demo.sh (process 7)" 1 \
    "$(in_use "the tests of build" "scripts/demo.sh (process 7)")" yes
step "another owner's stop leaves the server" stop "scripts/demo.sh (process 7)" 0 "" yes
step "the same owner's start takes its server over" start "the tests of build" 0 "" yes
step "the owner's stop ends it" stop "the tests of build" 0 "" no
step "the next owner takes the prefix" start "the tests of build/clang" 0 "" yes
step "and gives it back" stop "the tests of build/clang" 0 "" no
"$wineserver" -p
step "a server started by hand is refused" start "the tests of build" 1 \
    "$(in_use "a program that neither kadrel's tests nor its scripts started" "the tests of build")" yes
step "and nobody's to stop" stop "the tests of build" 0 "" yes

if [ "$failed" -ne 0 ]; then
    echo "ReadyWine.sh: $failed of $steps steps failed"
    exit 1
fi
echo "ReadyWine.sh: all $steps steps passed"
