cmake_minimum_required(VERSION 3.21)
# Proves that clang-tidy checks the library and the tools as they compile:
# every C++ source under the FOLDERS of the repository is one that the tree
# compiles with clang-tidy (CHECKED lists them), so that none goes unchecked,
# and the PROBE target, a source with a deliberate finding compiled with the
# same clang-tidy command, fails to build, for that finding. The probe's
# source is written to PROBE_COPY, the target's source, anew each time, so
# that it is compiled each time.
#   cmake -DSOURCE_DIR=<repository> -DFOLDERS=<folder>,... -DCHECKED=<list file>
#         -DBUILD_DIR=<tree> -DPROBE=<target> -DPROBE_SOURCE=<TidyProbe.cpp>
#         -DPROBE_COPY=<the target's source> -P CheckTidy.cmake
string(REPLACE "," ";" folders "${FOLDERS}")
file(STRINGS ${CHECKED} checked)
set(sources "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
endforeach()
if(NOT sources)
    message(FATAL_ERROR "no C++ source found under ${SOURCE_DIR}")
endif()
list(SORT sources)
set(unchecked "")
foreach(source IN LISTS sources)
    if(NOT source IN_LIST checked)
        string(APPEND unchecked "\n  ${source}")
    endif()
endforeach()
if(unchecked)
    message(FATAL_ERROR "clang-tidy does not check these sources as they compile (no target of "
                        "the tree builds them with it; configure the tree again if one is "
                        "new):${unchecked}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources of the library and the tools compile with clang-tidy")

file(READ ${PROBE_SOURCE} probe)
file(WRITE ${PROBE_COPY} "${probe}")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PROBE}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(finding "TidyProbe.cpp:[0-9]+:[0-9]+: error: [^\n]*\\[bugprone-suspicious-string-compare")
if(result EQUAL 0)
    message(FATAL_ERROR "${output}\n${PROBE} built: a clang-tidy finding does not fail the build")
elseif(NOT output MATCHES "${finding}")
    message(FATAL_ERROR "${output}\n${PROBE} failed, but not for its clang-tidy finding")
endif()
message(STATUS "${PROBE} fails to build for its finding: "
               "bugprone-suspicious-string-compare, an error")
