#!/bin/sh
# scripts/install-deps.sh over stand-ins of dpkg-query, id, sudo and
# apt-get, on a PATH of their own that holds nothing else but the few tools
# the script uses: it installs only what is missing, through sudo when not
# root; without root and sudo, or when sudo refuses, it names the packages
# and exits with 1 before apt-get is run; it shows apt's progress as a line
# for each phase and each tenth, with dpkg's lines dropped; it deletes the
# package files it downloaded; and a failed install ends it with 1 and a line
# of its own after apt's.
#   InstallDeps.sh <install-deps.sh> <work folder>
set -eu
script=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

# stand_ins <folder> <user id> <sudo: none, refuses or allows>
stand_ins() {
    bin=$1
    mkdir -p "$bin"
    for tool in awk env grep; do
        ln -s "$(command -v "$tool")" "$bin/$tool"
    done
    cat >"$bin/dpkg-query" <<'TOOL'
#!/bin/sh
# dpkg-query -W -f=${Status} PACKAGE: installed unless MISSING names it.
case " $MISSING " in
*" $3 "*) exit 1 ;;
esac
printf 'install ok installed'
TOOL
    printf '#!/bin/sh\necho %s\n' "$2" >"$bin/id"
    case "$3" in
    refuses)
        cat >"$bin/sudo" <<'TOOL'
#!/bin/sh
echo "sudo: a terminal is required to read the password" >&2
exit 1
TOOL
        ;;
    allows)
        cat >"$bin/sudo" <<'TOOL'
#!/bin/sh
echo "sudo $*" >>"$CALLS"
[ "$1" = -v ] && exit 0
exec "$@"
TOOL
        ;;
    esac
    # apt-get's status lines as APT::Status-Fd=1 gives them, with a line of
    # dpkg's among them, and a package with its architecture.
    cat >"$bin/apt-get" <<'TOOL'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
[ "$1" = update ] && exit 0
if [ "$APT_EXIT" -ne 0 ]; then
    echo "E: Unable to locate package cmake" >&2
    exit "$APT_EXIT"
fi
printf '%s\n' 'dlstatus:1:0:Retrieving file 1 of 3' 'dlstatus:1:4.5:Retrieving file 1 of 3' \
    'dlstatus:2:33.3333:Retrieving file 2 of 3' 'dlstatus:3:66.6667:Retrieving file 3 of 3' \
    'Selecting previously unselected package cmake.' 'pmstatus:dpkg-exec:0:Running dpkg' \
    'pmstatus:cmake:amd64:12.5:Preparing cmake (amd64)' 'pmstatus:make:57.1429:Unpacking make' \
    'Setting up make (4.3-4.1) ...' 'pmstatus:cmake:amd64:100:Installed cmake (amd64)'
TOOL
    chmod +x "$bin"/*
}

progress="== installing with apt-get: cmake make
== a first run downloads about 500 MB, installs about 2.7 GB and takes about two minutes
== apt-get update: reading Debian's package lists
== downloading the packages
   0%
   30%
   60%
== unpacking and setting them up
   0%
   10%
   50%
   100%"
install="-y -qq -o APT::Status-Fd=1 -o APT::Keep-Downloaded-Packages=false cmake make"
instead="run this script as root, or have these Debian packages installed: cmake make"

failed=0
cases=0
# check <name> <user id> <sudo> <missing> <apt-get's exit code> <exit code>
#       <stdout> <stderr> <calls of sudo and apt-get>
check() {
    cases=$((cases + 1))
    dir="$work/$cases"
    stand_ins "$dir/bin" "$2" "$3"
    : >"$dir/calls"
    exit_code=0
    env -i PATH="$dir/bin" MISSING="$4" APT_EXIT="$5" CALLS="$dir/calls" \
        "$(command -v sh)" "$script" >"$dir/out" 2>"$dir/err" || exit_code=$?
    problems=""
    [ "$exit_code" = "$6" ] || problems="$problems exit code $exit_code, not $6;"
    [ "$(cat "$dir/out")" = "$7" ] || problems="$problems stdout differs;"
    [ "$(cat "$dir/err")" = "$8" ] || problems="$problems stderr differs;"
    [ "$(cat "$dir/calls")" = "$9" ] || problems="$problems the calls differ;"
    if [ -n "$problems" ]; then
        failed=$((failed + 1))
        echo "FAILED case $cases, $1:$problems"
        for part in out err calls; do
            echo "--- its $part:"
            cat "$dir/$part"
        done
    else
        echo "passed case $cases, $1"
    fi
}

check "nothing missing, no root, no sudo" 1000 none "" 0 0 "" "" ""
check "no root and no sudo" 1000 none "cmake make" 0 1 "" \
    "install-deps.sh: installing needs root, and there is no sudo: $instead" ""
check "sudo refuses" 1000 refuses "cmake make" 0 1 "" \
    "sudo: a terminal is required to read the password
install-deps.sh: sudo refused (its message is above): $instead" ""
check "through sudo" 1000 allows "cmake make" 0 0 "$progress" "" \
    "sudo -v
sudo apt-get update -qq
apt-get update -qq
sudo env DEBIAN_FRONTEND=noninteractive apt-get install $install
apt-get install $install"
check "as root" 0 none "cmake make" 0 0 "$progress" "" \
    "apt-get update -qq
apt-get install $install"
check "apt-get fails" 0 none "cmake make" 100 1 \
    "== installing with apt-get: cmake make
== a first run downloads about 500 MB, installs about 2.7 GB and takes about two minutes
== apt-get update: reading Debian's package lists" \
    "E: Unable to locate package cmake
install-deps.sh: apt-get could not install them (its message is above): cmake make" \
    "apt-get update -qq
apt-get install $install"

if [ "$failed" -ne 0 ]; then
    echo "install-deps.sh: $failed of $cases cases failed"
    exit 1
fi
echo "install-deps.sh: all $cases cases passed"
