#!/bin/sh
# Builds kadrel and its tools, then shows the command-line client talking to
# the stand-in service through the real DLL, in the Wine prefix
# build/wineprefix, which the tests use too (one at a time). The printer it
# registers stays there, for trying the tools by hand. The tree is build/
# (the configure preset mingw), or KADREL_BUILD_DIR. The build takes
# KADREL_JOBS jobs, by default as many as there are processors (nproc).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KADREL_BUILD_DIR:-$root/build}
. "$root/scripts/common.sh"

"$root/scripts/install-deps.sh"
echo "== configuring $(shown "$build")/"
configure mingw "$build" >/dev/null
echo "== building kadrel, kadrel-cli and kadrel-service"
build_targets "$build" kadrel kadrel-cli kadrel-service kadrel-hold-desktop
use_wine "$build" "$wine_prefix"

bin="$build/bin"
port=DEMO001
printer="kadrel demo printer"
stop_event=kadrel-demo-stop
service_log="$build/demo-service.log"
service=""

cleanup() {
    if [ -n "$service" ]; then
        "$wine" "$bin/kadrel-service.exe" --signal "$stop_event" >/dev/null 2>&1 || true
        wait "$service" 2>/dev/null || true
    fi
    stop_wine
}
on_exit cleanup
start_wine

show_command() {
    printf '\n$ kadrel-cli'
    for argument in "$@"; do
        printf " '%s'" "$argument"
    done
    printf '\n'
}
failed=0
# An upload waits without a time limit for the service to admit it: should
# the service have failed, the demo gives up rather than hang.
run_cli() {
    timeout 60 "$wine" "$bin/kadrel-cli.exe" "$@"
}
cli() {
    show_command "$@"
    run_cli "$@" || failed=1
}
# A call that is meant to fail, to show how a failure reads.
cli_failing() {
    show_command "$@"
    if run_cli "$@"; then failed=1; fi
}

cli add-printer "$printer" "$port"

echo
echo "== starting kadrel-service for port $port"
"$wine" "$bin/kadrel-service.exe" --stop-event "$stop_event" --lifetime 120 \
    --port "$port" --upload-reply text:finish \
    --status-reply fields:value0=1,value3=7,byte0=0x10,byte1=2,data=0a0b0c \
    </dev/null >"$service_log" 2>&1 &
service=$!
waited=0
until grep -q '^ready' "$service_log"; do
    if ! kill -0 "$service" 2>/dev/null || [ "$waited" -ge 300 ]; then
        echo "kadrel-service did not get ready:" >&2
        cat "$service_log" >&2
        exit 1
    fi
    waited=$((waited + 1))
    sleep 0.1
done

cli upload "$port" 'C:\demo\report.pdf' 'copies=2'
cli status "$printer"
cli_failing status "no such printer"

echo
echo "== stopping kadrel-service"
"$wine" "$bin/kadrel-service.exe" --signal "$stop_event"
wait "$service" || true
service=""
echo "== what it received:"
tr -d '\r' <"$service_log" | sed 's/^/  /'

exit "$failed"
