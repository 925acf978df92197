# Test programs run under Wine (the toolchain's emulator) in a Wine prefix of
# this build tree's own. One wineserver is kept alive across the whole run:
# without it every test pays Wine's start-up and CTest waits for the server's
# grace period after each test. The toolchain file finds Wine's programs, and
# the scripts take them from this tree's cache.
if(NOT WINE64_EXECUTABLE OR NOT WINESERVER_EXECUTABLE)
    message(FATAL_ERROR "The tests run under Wine, but wine64 or wineserver is missing: "
                        "install the Debian package wine64 (scripts/install-deps.sh does)")
endif()
set(KADREL_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix used by the tests")
set(KADREL_TEST_ENVIRONMENT "WINEPREFIX=${KADREL_WINEPREFIX};WINEDEBUG=-all;DISPLAY=;WAYLAND_DISPLAY=")

# Time limits. Each test's is a few times what it takes on two cores, with
# ctest -j2 as on a CI machine and with -j15 there ("overloaded"), in the
# normal and the sanitised tree alike, so that a test that hangs fails within
# a minute instead of when the stand-in service's lifetime of 120 s runs out.
# wine.start takes about 10 s on two cores when it makes a new prefix, 1 s
# when the prefix exists.
add_test(NAME wine.start
    COMMAND sh -c "\"${WINESERVER_EXECUTABLE}\" -p </dev/null >/dev/null 2>&1; \"${WINE64_EXECUTABLE}\" wineboot </dev/null >/dev/null 2>&1")
set_tests_properties(wine.start PROPERTIES
    FIXTURES_SETUP wine ENVIRONMENT "${KADREL_TEST_ENVIRONMENT}" TIMEOUT 90)

add_test(NAME wine.stop COMMAND sh -c "\"${WINESERVER_EXECUTABLE}\" -k; exit 0")
set_tests_properties(wine.stop PROPERTIES
    FIXTURES_CLEANUP wine ENVIRONMENT "${KADREL_TEST_ENVIRONMENT}" TIMEOUT 30)

# kadrel_add_test(NAME <name> COMMAND <target> [args...] [TIMEOUT <s>])
# Without TIMEOUT the test gets KADREL_DEFAULT_TEST_TIMEOUT.
function(kadrel_add_test)
    cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "COMMAND" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT ${KADREL_DEFAULT_TEST_TIMEOUT})
    endif()
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
    set_tests_properties(${ARG_NAME} PROPERTIES
        FIXTURES_REQUIRED wine
        ENVIRONMENT "${KADREL_TEST_ENVIRONMENT}"
        TIMEOUT ${ARG_TIMEOUT})
endfunction()
