# A toolchain file for building an application against kadrel on Linux,
# shipped with the package as lib/cmake/kadrel/toolchain-mingw-w64-x86_64.cmake:
# MinGW-w64's compilers for 64-bit Windows (Debian: gcc-mingw-w64-x86-64,
# and g++-mingw-w64-x86-64 for C++). Configure the application with
#   cmake -S <app> -B <build> \
#       -DCMAKE_TOOLCHAIN_FILE=<dir>/lib/cmake/kadrel/toolchain-mingw-w64-x86_64.cmake \
#       -DCMAKE_PREFIX_PATH=<dir>
# where <dir> is the folder of kadrel's package (the install tree, or the
# unpacked zip's folder).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Headers, libraries and packages are looked for in the target's own root,
# never in Linux's /usr, whose libraries are no use to a Windows program;
# programs (the compilers' helpers) are the build machine's. A find root
# searched ONLY re-roots every search folder beneath it, the folders of
# CMAKE_PREFIX_PATH among them: <dir> would be looked for as
# /usr/x86_64-w64-mingw32/<dir>, and find_package(kadrel) would not find the
# package there. So each folder of CMAKE_PREFIX_PATH is a root of its own
# too, and a folder that lies under a root is searched as it is. This keeps
# Linux's own packages out of reach, which searching the packages BOTH ways
# would not.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
