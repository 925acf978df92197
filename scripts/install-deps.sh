#!/bin/sh
# Installs what building and testing kadrel needs on Debian 12, where missing,
# and the Debian packages named as arguments, which only one script needs
# (coverage.sh: gcovr).
#   install-deps.sh [PACKAGE...]
# Not run as root, it installs through sudo; without root and sudo, or when
# sudo refuses, it names the packages to install and exits with 1. It shows
# apt's progress, a line for each tenth of the download and of the
# installation, and deletes the package files that it downloaded once they
# are installed (apt-get keeps them otherwise, about 500 MB on a first run);
# what else lies in apt's cache is left alone.
set -eu

# make: CMake's generator here; cmake only recommends it. clang, lld and llvm
# build the second tree and the MSVC-format import library; clang-format and
# clang-tidy check the code.
packages="cmake make g++-mingw-w64-x86-64-posix wine64 googletest pkg-config libcli11-dev nlohmann-json3-dev"
packages="$packages clang lld llvm clang-format clang-tidy"

# installed <package>: whether dpkg has it installed.
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=""
for package in $packages; do
    installed "$package" || missing="$missing $package"
done
# What a first run costs is the common packages' cost.
first_run=${missing:+yes}
for package in "$@"; do
    installed "$package" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
missing=${missing# }

# The way to go on without this script, for each refusal below.
instead="run this script as root, or have these Debian packages installed: $missing"
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps.sh: installing needs root, and there is no sudo: $instead" >&2
        exit 1
    fi
    # sudo says why it refuses (not in the sudoers file, no terminal for the
    # password) before the line of our own.
    if ! sudo -v; then
        echo "install-deps.sh: sudo refused (its message is above): $instead" >&2
        exit 1
    fi
    sudo="sudo"
else
    sudo=""
fi

echo "== installing with apt-get: $missing"
if [ -n "$first_run" ]; then
    echo "== a first run downloads about 500 MB, installs about 2.7 GB and takes about two minutes"
fi
echo "== apt-get update: reading Debian's package lists"
$sudo apt-get update -qq || {
    echo "install-deps.sh: apt-get update failed (its message is above)" >&2
    exit 1
}

# apt's status lines (APT::Status-Fd, on standard output, where -qq leaves
# nothing else of apt's) become a line for each phase, the download
# (dlstatus) and unpacking and setting up (pmstatus), and one for each tenth
# of it; dpkg's own lines, hundreds of them, are dropped, and errors go to
# stderr as they come. The last line carries apt-get's exit code, which the
# pipeline then ends with.
# Keep-Downloaded-Packages=false is what apt(8) does by default: the package
# files that this install downloaded are deleted once it succeeded.
{
    status=0
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        -o APT::Status-Fd=1 -o APT::Keep-Downloaded-Packages=false $missing || status=$?
    echo "apt-get-exit:$status"
} | awk -F: '
    # The share done is the first number after the kind: dlstatus:ITEM:PERCENT:...,
    # pmstatus:PACKAGE:PERCENT:... or, with an architecture, PACKAGE:ARCH:PERCENT.
    function percent(first,    i) {
        for (i = first; i <= NF; i++) {
            if ($i ~ /^[0-9.]+(e[-+]?[0-9]+)?$/) { return $i + 0 }
        }
        return -1
    }
    $1 == "dlstatus" { show("downloading the packages", percent(3)) }
    $1 == "pmstatus" { show("unpacking and setting them up", percent(3)) }
    $1 == "apt-get-exit" { exit $2 }
    function show(phase, done,    step) {
        if (done < 0) { return }
        if (phase != shown) {
            shown = phase
            reached = -10
            print "== " phase
        }
        step = int(done / 10) * 10
        if (step > reached) {
            reached = step
            print "   " step "%"
        }
        fflush()
    }
' || {
    echo "install-deps.sh: apt-get could not install them (its message is above): $missing" >&2
    exit 1
}
