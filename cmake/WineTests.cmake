# How the test programs run. In a cross build they run under Wine (the
# toolchain's emulator) in a Wine prefix that is this build tree's tests'
# alone while they run (KADREL_WINEPREFIX). One
# wineserver is kept alive across the whole run: without it every test pays
# Wine's start-up and CTest waits for the server's grace period after each
# test. The toolchain file finds Wine's programs, and the scripts take them
# from this tree's cache. A tree with no emulator (built on Windows itself,
# with MSYS2's MinGW or with MSVC) runs them as they are: no Wine prefix, no
# wine.start or wine.stop, and none of Wine's failure lines is ever printed.
if(DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    set(KADREL_TESTS_UNDER_WINE TRUE)
    if(NOT WINE64_EXECUTABLE OR NOT WINESERVER_EXECUTABLE)
        message(FATAL_ERROR "The tests run under Wine, but wine64 or wineserver is missing: "
                            "install the Debian package wine64 (scripts/install-deps.sh does)")
    endif()
else()
    set(KADREL_TESTS_UNDER_WINE FALSE)
    if(NOT CMAKE_HOST_WIN32)
        message(STATUS "No emulator: the test programs run as they are, as on Windows, so this "
                       "tree builds here but its tests cannot run here")
    endif()
endif()

# How a test's verdict is read: cmake/Judge.cmake runs the test's command and
# passes it only when it exited with 0 within its time limit, printed its
# closing line and printed no failure line. Under Wine a program that dies
# can exit with 0, and one that exits with 3 after its last line has printed
# a pass, so CTest's own rules (an exit code, or else a pass pattern, which
# makes it ignore the exit code) cannot judge it. A GoogleTest program's
# closing line is its summary of a run of at least one test; the opening
# "[==========] Running 1 test" does not match it.
set(KADREL_GTEST_SUMMARY "\\[  PASSED  \\] [1-9][0-9]* tests?\\.")
# The judge stops the program at the test's time limit and shows what it
# printed; CTest's own limit, this much later, stops a judge that could not.
set(KADREL_JUDGE_GRACE 10)

# Time limits. Each test's is a few times what it takes on two cores, with
# ctest -j2 as on a CI machine and with -j15 there ("overloaded"), in the
# normal and the sanitised tree alike, so that a test that hangs fails within
# a minute instead of when the stand-in service's lifetime of 120 s runs out.

# The emulator that kadrel_add_test and the tests' scripts put in front of a
# Windows program (empty where the programs run as they are); under Wine,
# the environment of every test and the fixture of the tree's prefix.
set(KADREL_TEST_EMULATOR "")
if(KADREL_TESTS_UNDER_WINE)
    set(KADREL_TEST_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
    set(KADREL_TEST_FIXTURES wine)
    # A tree of its own configured by hand has a prefix of its own; the
    # scripts give every tree they make one prefix, <build>/wineprefix, which
    # the trees take turns at (cmake/ReadyWine.sh).
    set(KADREL_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix used by the tests")

    # Wine reports on its "virtual" channel an exception that it could not
    # deliver: a stack overflow with no stack left for the handlers, after
    # which the program ends with 0 or 1 and prints nothing else. That
    # channel's errors are on in every tree, and each is a failure line
    # (cmake/Judge.cmake). KADREL_WINE_HEAP_CHECKS turns on Wine's own heap
    # checking for every test program: freed blocks are filled, and every heap
    # call validates the heap, so that a read of freed memory or a corrupted
    # block shows at once instead of passing by luck. Wine reports what it
    # finds on its "heap" channel.
    option(KADREL_WINE_HEAP_CHECKS "Run the tests with Wine's heap checks (WINEDEBUG warn+heap)" OFF)
    if(KADREL_WINE_HEAP_CHECKS)
        set(KADREL_WINEDEBUG "-all,err+virtual,warn+heap")
    else()
        set(KADREL_WINEDEBUG "-all,err+virtual")
    endif()
    set(KADREL_TEST_ENVIRONMENT
        "WINEPREFIX=${KADREL_WINEPREFIX};WINEDEBUG=${KADREL_WINEDEBUG};DISPLAY=;WAYLAND_DISPLAY=")

    # wine.start takes about 10 s on two cores when it makes a new prefix, 1 s
    # when the prefix exists. It leaves the desktop held (cmake/ReadyWine.sh).
    # The prefix is this tree's tests' until wine.stop: while a wineserver
    # started for anything else serves it (another tree's tests, the demo, a
    # program started by hand), wine.start fails with a line that says so,
    # CTest runs none of the tests that need it, and wine.stop leaves that
    # server alone.
    set(owner "the tests of ${CMAKE_BINARY_DIR}")
    add_test(NAME wine.start
        COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/ReadyWine.sh start "${owner}" ${WINE64_EXECUTABLE}
                ${WINESERVER_EXECUTABLE} $<TARGET_FILE:kadrel-hold-desktop>)
    set_tests_properties(wine.start PROPERTIES
        FIXTURES_SETUP wine ENVIRONMENT "${KADREL_TEST_ENVIRONMENT}" TIMEOUT 90)

    add_test(NAME wine.stop
        COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/ReadyWine.sh stop "${owner}" ${WINESERVER_EXECUTABLE})
    set_tests_properties(wine.stop PROPERTIES
        FIXTURES_CLEANUP wine ENVIRONMENT "${KADREL_TEST_ENVIRONMENT}" TIMEOUT 30)
endif()

# kadrel_add_test(NAME <name> {COMMAND <program> | HOST_COMMAND <command>} [<argument>...]
#                 [TIMEOUT <seconds>] [ENDS_WITH <regex>] [FAILS_FOR <regex>])
# A test run in the tree's Wine prefix (if it has one) and judged by
# cmake/Judge.cmake: it
# passes when its command exited with 0 within TIMEOUT seconds (by default
# KADREL_DEFAULT_TEST_TIMEOUT), printed a line that matches ENDS_WITH (by
# default KADREL_GTEST_SUMMARY: a GoogleTest program) and printed no failure
# line. COMMAND names a Windows program, a target or a file, which runs
# through the emulator when the tree has one; HOST_COMMAND a command of the
# build machine that runs the programs itself, which runs as it is. The time
# limit is the judge's: give it here, not with set_tests_properties.
# FAILS_FOR makes the test a probe of the verdict rule: it passes only when
# the judge failed the command and its verdict matches <regex>
# ("^verdict: failed for 1 reason: exit code 3, not 0$").
function(kadrel_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "" "NAME;TIMEOUT;ENDS_WITH;FAILS_FOR" "COMMAND;HOST_COMMAND")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT ${KADREL_DEFAULT_TEST_TIMEOUT})
    endif()
    if(NOT ARG_ENDS_WITH)
        set(ARG_ENDS_WITH "${KADREL_GTEST_SUMMARY}")
    endif()
    if(ARG_COMMAND)
        list(POP_FRONT ARG_COMMAND program)
        if(TARGET ${program})
            set(program $<TARGET_FILE:${program}>)
        endif()
        set(command ${KADREL_TEST_EMULATOR} ${program} ${ARG_COMMAND})
    else()
        set(command ${ARG_HOST_COMMAND})
    endif()
    # A ";" of a pattern would split the command's list.
    string(REPLACE ";" "\\;" closing_line "${ARG_ENDS_WITH}")
    set(command ${CMAKE_COMMAND} "-DCLOSING_LINE=${closing_line}" -DTIME_LIMIT=${ARG_TIMEOUT}
                -P ${PROJECT_SOURCE_DIR}/cmake/Judge.cmake -- ${command})
    if(ARG_FAILS_FOR)
        string(REPLACE ";" "\\;" reason "${ARG_FAILS_FOR}")
        set(command ${CMAKE_COMMAND} "-DREASON=${reason}"
                    -P ${PROJECT_SOURCE_DIR}/cmake/ExpectFailure.cmake -- ${command})
    endif()
    math(EXPR ctest_limit "${ARG_TIMEOUT} + ${KADREL_JUDGE_GRACE}")
    add_test(NAME ${ARG_NAME} COMMAND ${command})
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ctest_limit})
    if(KADREL_TESTS_UNDER_WINE)
        set_tests_properties(${ARG_NAME} PROPERTIES
            FIXTURES_REQUIRED ${KADREL_TEST_FIXTURES} ENVIRONMENT "${KADREL_TEST_ENVIRONMENT}")
    endif()
    # A limit set later with set_tests_properties would not reach the judge.
    # A deferred call reads its variables when it runs: they are put in now.
    cmake_language(EVAL CODE
        "cmake_language(DEFER CALL kadrel_check_test_limit [[${ARG_NAME}]] ${ctest_limit})")
endfunction()

function(kadrel_check_test_limit test limit)
    get_test_property(${test} TIMEOUT now)
    if(NOT now EQUAL limit)
        message(FATAL_ERROR "${test}: its time limit was changed after kadrel_add_test, where the "
                            "judge takes it from: give it as kadrel_add_test's TIMEOUT")
    endif()
endfunction()
