# Builds consumer/main.c with the MinGW compiler and nothing but the flags
# that pkg-config gives for kadrel, as a MinGW or MSYS2 user builds it, and
# runs it beside kadrel.dll, under the tree's emulator (Wine) where it has one. The tree is first copied elsewhere, so
# that flags which still name the installed prefix fail the test: the
# pkg-config file must find the tree from its own place.
#   cmake -DPKG_CONFIG=<pkg-config> -DCOMPILER=<MinGW C compiler>
#         [-DCOMPILER_FLAGS=<what the compiler needs for the target, comma-separated>]
#         -DSOURCE=<main.c>
#         -DBINARY_DIR=<dir> -DPREFIX=<installed tree> -DVERSION=<version>
#         [-DEMULATOR=<wine64>] -P PkgConfigConsumer.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ExpectFiles.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/RunConsumer.cmake)

file(REMOVE_RECURSE ${BINARY_DIR})
set(tree ${BINARY_DIR}/moved-tree)
file(COPY ${PREFIX}/include ${PREFIX}/lib DESTINATION ${tree})
file(COPY ${PREFIX}/bin/kadrel.dll DESTINATION ${tree}/bin)

# Only the tree's own pkg-config folder is searched: no system or user folder
# can supply a kadrel.pc, and no sysroot is put in front of its paths.
set(ENV{PKG_CONFIG_LIBDIR} ${tree}/lib/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

execute_process(COMMAND ${PKG_CONFIG} --modversion kadrel OUTPUT_VARIABLE version
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT version STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config gives kadrel version '${version}', the project is ${VERSION}")
endif()

execute_process(COMMAND ${PKG_CONFIG} --cflags --libs kadrel OUTPUT_VARIABLE flags
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${flags}")

# The folders are compared once resolved: pkg-config gives them as written in
# the file (".../lib/pkgconfig/../../include").
set(resolved "")
foreach(flag IN LISTS flags)
    if(flag MATCHES "^-([IL])(.+)$")
        file(REAL_PATH "${CMAKE_MATCH_2}" folder)
        list(APPEND resolved "-${CMAKE_MATCH_1}${folder}")
    else()
        list(APPEND resolved "${flag}")
    endif()
endforeach()
file(REAL_PATH ${tree} tree)
kadrel_expect_files("pkg-config --cflags --libs kadrel (as given: ${flags})" "${resolved}"
                    "-I${tree}/include;-L${tree}/lib;-lkadrel")

set(program ${tree}/bin/kadrel_pkg_config_consumer.exe)
string(REPLACE "," ";" compiler_flags "${COMPILER_FLAGS}")
execute_process(
    COMMAND ${COMPILER} ${compiler_flags} -std=c11 -Wall -Wextra -Wpedantic -Werror ${SOURCE} -o ${program} ${flags}
    COMMAND_ERROR_IS_FATAL ANY)
kadrel_run_consumer(${program} ${EMULATOR})
