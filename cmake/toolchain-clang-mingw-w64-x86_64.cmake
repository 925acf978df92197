# Cross-compiles for 64-bit Windows with clang over MinGW-w64's headers and
# GCC's libraries, the second compiler that every commit is built with, and
# runs the resulting programs under Wine as the GCC toolchain file does.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsTarget.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_SYSROOT /usr/${TOOLCHAIN_PREFIX})

# GCC's own folder for the target, where its libstdc++ headers and its
# runtime libraries lie: Debian names it after the version and the thread
# model ("12-posix"), a name clang does not take apart, so it is named here.
file(GLOB KADREL_GCC_DIRS LIST_DIRECTORIES true /usr/lib/gcc/${TOOLCHAIN_PREFIX}/*-posix)
list(SORT KADREL_GCC_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET KADREL_GCC_DIRS 0 KADREL_GCC_DIR)
if(NOT IS_DIRECTORY "${KADREL_GCC_DIR}/include/c++")
    message(FATAL_ERROR "No GCC of the posix thread model for ${TOOLCHAIN_PREFIX} under "
                        "/usr/lib/gcc: install g++-mingw-w64-x86-64-posix")
endif()
set(libstdcxx ${KADREL_GCC_DIR}/include/c++)
string(CONCAT CMAKE_CXX_FLAGS_INIT
    "-nostdinc++ -isystem ${libstdcxx} -isystem ${libstdcxx}/${TOOLCHAIN_PREFIX} "
    "-isystem ${libstdcxx}/backward")
# GCC's libstdc++ keeps its thread-locals (the exception state among them) in
# emulated TLS, and code that shares them must use the same kind.
string(APPEND CMAKE_CXX_FLAGS_INIT " -femulated-tls")
set(CMAKE_C_FLAGS_INIT "-femulated-tls")
# lld links PE files; libgcc, libstdc++ and winpthreads come from GCC's folder.
# The compile flags above reach the link too, where clang would warn that
# -nostdinc++ does nothing.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT
        "-fuse-ld=lld -L${KADREL_GCC_DIR} -pthread -Wno-unused-command-line-argument")
endforeach()
