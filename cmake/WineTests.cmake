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

# KADREL_WINE_HEAP_CHECKS turns on Wine's own heap checking for every test
# program: freed blocks are filled, and every heap call validates the heap,
# so that a read of freed memory or a corrupted block shows at once instead of
# passing by luck. Wine reports what it finds on its "heap" channel.
option(KADREL_WINE_HEAP_CHECKS "Run the tests with Wine's heap checks (WINEDEBUG warn+heap)" OFF)
if(KADREL_WINE_HEAP_CHECKS)
    set(KADREL_WINEDEBUG "-all,warn+heap")
else()
    set(KADREL_WINEDEBUG "-all")
endif()
set(KADREL_TEST_ENVIRONMENT
    "WINEPREFIX=${KADREL_WINEPREFIX};WINEDEBUG=${KADREL_WINEDEBUG};DISPLAY=;WAYLAND_DISPLAY=")

# How a test's verdict is read. Under Wine a program that dies can still exit
# with code 0, so a test passes only when its program said that it ran to its
# end (KADREL_GTEST_SUMMARY: GoogleTest's summary line, printed after the
# last test) and printed none of the lines below. CTest then ignores the exit
# code; a failed GoogleTest test prints "[  FAILED  ]" in any case.
set(KADREL_GTEST_SUMMARY "\\[  PASSED  \\] [0-9]+ tests?\\.")
# What a failure prints: a failed GoogleTest test, the first line of Wine's
# report of an unhandled exception ("wine: Unhandled page fault on ...") and
# its debugger's, and with KADREL_WINE_HEAP_CHECKS anything on the heap
# channel ("0024:warn:heap:...", "err:heap:...").
set(KADREL_FAILURE_LINES "\\[  FAILED  \\]" "wine: Unhandled " "Unhandled exception: ")
if(KADREL_WINE_HEAP_CHECKS)
    list(APPEND KADREL_FAILURE_LINES "(err|warn|fixme):heap:")
endif()

# kadrel_judge_output(<test>... [ENDS_WITH <regex>])
# Gives tests whose output shows programs running under Wine the failure
# lines above and, with ENDS_WITH, the line without which they do not pass.
function(kadrel_judge_output)
    cmake_parse_arguments(ARG "" "ENDS_WITH" "" ${ARGN})
    set_tests_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES
        FAIL_REGULAR_EXPRESSION "${KADREL_FAILURE_LINES}")
    if(ARG_ENDS_WITH)
        set_tests_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES
            PASS_REGULAR_EXPRESSION "${ARG_ENDS_WITH}")
    endif()
endfunction()

# Time limits. Each test's is a few times what it takes on two cores, with
# ctest -j2 as on a CI machine and with -j15 there ("overloaded"), in the
# normal and the sanitised tree alike, so that a test that hangs fails within
# a minute instead of when the stand-in service's lifetime of 120 s runs out.
# wine.start takes about 10 s on two cores when it makes a new prefix, 1 s
# when the prefix exists. It leaves the desktop held (cmake/ReadyWine.sh).
add_test(NAME wine.start
    COMMAND sh -c "\"${WINESERVER_EXECUTABLE}\" -p </dev/null >/dev/null 2>&1; exec sh \"$0\" \"$1\" \"$2\""
            ${PROJECT_SOURCE_DIR}/cmake/ReadyWine.sh ${WINE64_EXECUTABLE}
            $<TARGET_FILE:kadrel-hold-desktop>)
set_tests_properties(wine.start PROPERTIES
    FIXTURES_SETUP wine ENVIRONMENT "${KADREL_TEST_ENVIRONMENT}" TIMEOUT 90)

add_test(NAME wine.stop COMMAND sh -c "\"${WINESERVER_EXECUTABLE}\" -k; exit 0")
set_tests_properties(wine.stop PROPERTIES
    FIXTURES_CLEANUP wine ENVIRONMENT "${KADREL_TEST_ENVIRONMENT}" TIMEOUT 30)

# kadrel_add_test(NAME <name> COMMAND <target> [args...] [TIMEOUT <s>]
#                 [ENDS_WITH <regex>])
# A program run under Wine in the tree's prefix. It passes when its output
# holds a line that matches ENDS_WITH (by default KADREL_GTEST_SUMMARY: a
# GoogleTest program) and none of KADREL_FAILURE_LINES. Without TIMEOUT the
# test gets KADREL_DEFAULT_TEST_TIMEOUT.
function(kadrel_add_test)
    cmake_parse_arguments(ARG "" "NAME;TIMEOUT;ENDS_WITH" "COMMAND" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT ${KADREL_DEFAULT_TEST_TIMEOUT})
    endif()
    if(NOT ARG_ENDS_WITH)
        set(ARG_ENDS_WITH "${KADREL_GTEST_SUMMARY}")
    endif()
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
    set_tests_properties(${ARG_NAME} PROPERTIES
        FIXTURES_REQUIRED wine
        ENVIRONMENT "${KADREL_TEST_ENVIRONMENT}"
        TIMEOUT ${ARG_TIMEOUT})
    kadrel_judge_output(${ARG_NAME} ENDS_WITH "${ARG_ENDS_WITH}")
endfunction()
