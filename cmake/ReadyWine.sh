#!/bin/sh
# ReadyWine.sh <wine64> <kadrel-hold-desktop.exe>: readies the Wine prefix
# named by WINEPREFIX, whose wineserver runs already, so that Wine's start-up
# is paid once: wineboot makes or updates the prefix and starts its services,
# and the desktop holder is started with its output on /dev/null and waited
# for, so that no later program starts the desktop with its own output (see
# harness/HoldDesktop.c). Both stay until wineserver -k.
set -eu
wine=$1
holder=$2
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
