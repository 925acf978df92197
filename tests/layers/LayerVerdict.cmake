# The layer probes' verdict (tests/layers/CMakeLists.txt). MODE=WRITE, a step
# of the build that runs once every probe has compiled: writes the cases, each
# held. MODE=READ, the test: passes only if the verdict is there, holds
# exactly the CASES the tree is configured with, is not older than any of
# the probes' OBJECTS (the build ran after their last compile) and names at
# least one case; it prints each case and then how many held.
#   cmake -DMODE=WRITE -DVERDICT=<file> -DCASES=<probe>=<header>=<REACHES|MISSES>,...
#         -P LayerVerdict.cmake
#   cmake -DMODE=READ -DVERDICT=<file> -DSOURCE_DIR=<source tree> -DCASES=...
#         -DOBJECTS=<object>,... -P LayerVerdict.cmake
cmake_minimum_required(VERSION 3.21)
string(REPLACE "," ";" cases "${CASES}")
if(MODE STREQUAL "WRITE")
    list(TRANSFORM cases PREPEND "held ")
    list(JOIN cases "\n" text)
    file(WRITE ${VERDICT} "${text}\n")
    return()
elseif(NOT MODE STREQUAL "READ")
    message(FATAL_ERROR "usage: cmake -DMODE=WRITE|READ ... -P LayerVerdict.cmake")
endif()

if(NOT EXISTS ${VERDICT})
    message(FATAL_ERROR "${VERDICT} is missing: build the tree, whose build compiles the probes")
endif()
file(STRINGS ${VERDICT} held)
set(expected ${cases})
list(TRANSFORM expected PREPEND "held ")
if(NOT held STREQUAL expected)
    message(FATAL_ERROR "${VERDICT} is not the verdict of today's probes: build the tree")
endif()
file(TIMESTAMP ${VERDICT} written "%s")
string(REPLACE "," ";" objects "${OBJECTS}")
foreach(object IN LISTS objects)
    file(TIMESTAMP ${object} compiled "%s")
    if(compiled STREQUAL "" OR compiled GREATER written)
        message(FATAL_ERROR "${object} is missing or newer than ${VERDICT}: build the tree")
    endif()
endforeach()

list(LENGTH cases count)
if(count EQUAL 0)
    message(FATAL_ERROR "no layer probe: the tree is configured with none")
endif()
foreach(case IN LISTS cases)
    string(REPLACE "=" ";" fields "${case}")
    list(GET fields 0 probe)
    list(GET fields 1 header)
    list(GET fields 2 expectation)
    # A header that is gone would be missed by every layer and prove nothing.
    if(NOT EXISTS ${SOURCE_DIR}/${header})
        message(FATAL_ERROR "${probe} includes ${header}, which is gone: configure the tree again")
    endif()
    if(expectation STREQUAL "REACHES")
        message(STATUS "${probe}: builds with ${header}")
    else()
        message(STATUS "${probe}: does not find ${header}")
    endif()
endforeach()
message(STATUS "all ${count} layer probes held")
