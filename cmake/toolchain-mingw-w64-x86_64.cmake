# Cross-compiles for 64-bit Windows with MinGW-w64's GCC (posix thread model)
# and runs the resulting programs under Wine, so that ctest drives the
# Windows test programs directly.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsTarget.cmake)

set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
