#!/bin/sh
# Installs what building and testing kadrel needs on Debian 12, where missing.
set -eu

# make: CMake's generator here; cmake only recommends it. clang, lld and llvm
# build the second tree and the MSVC-format import library; clang-format and
# clang-tidy check the code.
packages="cmake make g++-mingw-w64-x86-64-posix wine64 googletest pkg-config libcli11-dev nlohmann-json3-dev"
packages="$packages clang lld llvm clang-format clang-tidy"

missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0

echo "== installing with apt-get:$missing"
echo "== a first run downloads about 520 MB, needs about 2.7 GB on disk and takes about two minutes"
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
else
    sudo=""
fi
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
