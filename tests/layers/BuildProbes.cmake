# Builds each layer probe and checks that it builds (REACHES), or that it
# fails because its header is not found (MISSES).
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree>
#         -DCASES=<probe>=<header>=<REACHES|MISSES>,... -P BuildProbes.cmake
string(REPLACE "," ";" cases "${CASES}")
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "=" ";" fields "${case}")
    list(GET fields 0 probe)
    list(GET fields 1 header)
    list(GET fields 2 expectation)
    # A header that is gone would be missed by every layer and prove nothing.
    if(NOT EXISTS ${SOURCE_DIR}/${header})
        message(FATAL_ERROR "${probe} includes ${header}, which is gone: configure the tree again")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # GCC's words and clang's.
    string(FIND "${output}" "${header}: No such file or directory" missedByGcc)
    string(FIND "${output}" "'${header}' file not found" missedByClang)
    if(missedByGcc EQUAL -1 AND missedByClang EQUAL -1)
        set(missed -1)
    else()
        set(missed 0)
    endif()
    if(expectation STREQUAL "REACHES" AND NOT result EQUAL 0)
        string(APPEND failures "${probe} should build with ${header}, but:\n${output}\n")
    elseif(expectation STREQUAL "MISSES" AND (result EQUAL 0 OR missed EQUAL -1))
        string(APPEND failures "${probe} should not find ${header}, but:\n${output}\n")
    elseif(expectation STREQUAL "REACHES")
        message(STATUS "${probe}: builds with ${header}")
    else()
        message(STATUS "${probe}: does not find ${header}")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
