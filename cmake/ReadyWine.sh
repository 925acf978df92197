#!/bin/sh
# The Wine prefix named by WINEPREFIX, for one user at a time: the tests of
# a build tree (the tree's folder is the owner), or a run of a script (the
# script and its process). The three trees of scripts/test.sh, the demo, the
# benchmark and the coverage run share one prefix, as each takes about
# 700 MB, and take turns at it.
#
#   ReadyWine.sh start <owner> <wine64> <wineserver> <kadrel-hold-desktop.exe>
# Starts the prefix's wineserver and readies the prefix, so that Wine's
# start-up is paid once: wineboot makes or updates the prefix and starts its
# services, and the desktop holder is started with its output on /dev/null
# and waited for, so that no later program starts the desktop with its own
# output (see harness/HoldDesktop.c). Both stay until wineserver -k. A
# wineserver that serves the prefix already is used again when it was
# started for the same owner (a run of the same tree's tests that was cut
# short); one started for another owner, or by hand, is left alone: the
# start fails, saying whose it is and what to do.
#
#   ReadyWine.sh stop <owner> <wineserver>
# Stops the prefix's wineserver, and everything in the prefix with it, only
# when it was started for <owner>.
#
# The owner is written in the prefix (kadrel-owner.txt) under a lock
# (kadrel-owner.lock), so that two starts at once cannot both take it.
set -eu
action=$1
owner=$2
if [ -z "$owner" ]; then
    echo "ReadyWine.sh: no owner given" >&2
    exit 2
fi
owner_file="$WINEPREFIX/kadrel-owner.txt"
mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX/kadrel-owner.lock"
flock 9

recorded_owner() {
    cat "$owner_file" 2>/dev/null || true
}

case "$action" in
stop)
    wineserver=$3
    if [ "$(recorded_owner)" = "$owner" ]; then
        "$wineserver" -k 9>&- 2>/dev/null || true
        rm -f "$owner_file"
    fi
    exit 0
    ;;
start)
    wine=$3
    wineserver=$4
    holder=$5
    ;;
*)
    echo "ReadyWine.sh: start or stop, not $action" >&2
    exit 2
    ;;
esac

# The server and the programs below must not hold the lock's file open.
if "$wineserver" -p </dev/null >/dev/null 2>&1 9>&-; then
    printf '%s\n' "$owner" >"$owner_file"
elif [ "$(recorded_owner)" != "$owner" ]; then
    other=$(recorded_owner)
    echo "the Wine prefix $WINEPREFIX is in use: its wineserver runs for" \
        "${other:-a program that neither kadrel's tests nor its scripts started};" \
        "$owner must have it alone: wait until that ends, or, when nothing uses the" \
        "prefix any more, stop it with: WINEPREFIX=$WINEPREFIX $wineserver -k" >&2
    exit 1
fi
exec 9>&-

"$wine" wineboot </dev/null >/dev/null 2>&1
held="$WINEPREFIX/desktop-held.txt"
rm -f "$held"
"$wine" "$holder" </dev/null >"$held" 2>/dev/null &
waited=0
until grep -q "desktop held" "$held" 2>/dev/null; do
    if [ "$waited" -ge 300 ]; then
        echo "ReadyWine.sh: $holder did not hold the desktop within 30 s" >&2
        exit 1
    fi
    waited=$((waited + 1))
    sleep 0.1
done
