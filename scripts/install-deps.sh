#!/bin/sh
# Installs what building and testing kadrel needs on Debian 12, where missing,
# and the Debian packages named as arguments, which only one script needs
# (coverage.sh: gcovr).
#   install-deps.sh [PACKAGE...]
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

echo "== installing with apt-get:$missing"
if [ -n "$first_run" ]; then
    echo "== a first run downloads about 520 MB, needs about 2.7 GB on disk and takes about two minutes"
fi
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
else
    sudo=""
fi
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
