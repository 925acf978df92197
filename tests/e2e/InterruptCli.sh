#!/bin/sh
# kadrel-cli stopped by Ctrl-C, as a terminal sends it (SIGINT, which Wine
# passes on to the console's handler), while it waits: in an upload that no
# service admits, and in a --watch. It must end with 130 and say so.
# Ctrl-Break cannot be sent this way: Wine makes no CTRL_BREAK_EVENT of any
# signal (a SIGQUIT ends the program at once, with exit code 0, and runs no
# handler), so tools.cli holds the client's answer to it in process.
#   InterruptCli.sh <wine64> <kadrel-cli.exe> <scratch folder>
set -u
wine=$1 cli=$2 scratch=$3
mkdir -p "$scratch"

fail() {
    echo "InterruptCli.sh: $*" >&2
    exit 1
}

for kind in upload watch; do
    if [ "$kind" = upload ]; then
        set -- upload "kadrel-interrupt-$$" report.pdf copies=1
    else
        set -- status --watch 0.2 "kadrel no such printer $$"
    fi
    out="$scratch/$kind.out" err="$scratch/$kind.err"
    # Gone before the start: the background job empties them only once it
    # runs, so an earlier run's output would pass for this one's.
    rm -f "$out" "$err"
    "$wine" "$cli" "$@" >"$out" 2>"$err" &
    pid=$!
    # Interrupted once it is under way: it has said what it calls.
    waited=0
    until [ -s "$out" ]; do
        [ "$waited" -lt 300 ] || fail "$kind: no output within 30 s"
        waited=$((waited + 1))
        sleep 0.1
    done
    sleep 0.5
    kill -INT "$pid"
    wait "$pid"
    code=$?
    [ "$code" -eq 130 ] || fail "$kind: exit code $code, not 130; stderr: $(cat "$err")"
    grep -q "kadrel-cli: interrupted" "$err" || fail "$kind: stderr says $(cat "$err")"
done
echo "InterruptCli.sh: an interrupted upload and watch end with 130"
