# Fails when clang-tidy, under the checked-in .clang-tidy, finds anything in
# the library's sources (client/, core/, spooler/) or the tools' (tools/),
# or in the project's headers they include (base/ and protocol/ hold headers
# only), naming each finding. Each source is compiled as the tree's
# compile_commands.json says; the project's own headers are checked through
# the sources that include them. run-clang-tidy runs JOBS clang-tidy
# processes at once.
#   cmake -DRUN_CLANG_TIDY=<run-clang-tidy> -DCLANG_TIDY=<clang-tidy> -DJOBS=<n>
#         -DSOURCE_DIR=<repository> -DBUILD_DIR=<tree> -P CheckTidy.cmake
set(database ${BUILD_DIR}/compile_commands.json)
if(NOT EXISTS ${database})
    message(FATAL_ERROR "${database} is missing: configure the tree with "
                        "CMAKE_EXPORT_COMPILE_COMMANDS=ON (cmake --preset clang does)")
endif()

set(folders client core spooler tools)
set(sources "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
endforeach()
if(NOT sources)
    message(FATAL_ERROR "no C++ source found under ${SOURCE_DIR}")
endif()
list(SORT sources)

# run-clang-tidy takes regular expressions and passes by, in silence, one
# that matches no entry of the database: a source that the tree does not
# compile would go unchecked. Each source must have its entry, and is named
# by an expression that matches its entry alone.
file(READ ${database} entries)
string(JSON count LENGTH "${entries}")
math(EXPR last "${count} - 1")
set(compiled "")
foreach(index RANGE ${last})
    string(JSON file GET "${entries}" ${index} file)
    list(APPEND compiled ${file})
endforeach()
set(patterns "")
foreach(source IN LISTS sources)
    list(FIND compiled ${source} at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${source} has no entry in ${database}: the tree does not build it")
    endif()
    string(REGEX REPLACE "([][.*+?^$(){}|\\])" "\\\\\\1" pattern "${source}")
    list(APPEND patterns "^${pattern}$")
endforeach()

execute_process(COMMAND ${RUN_CLANG_TIDY} -clang-tidy-binary ${CLANG_TIDY} -p ${BUILD_DIR}
                        -j ${JOBS} -quiet ${patterns}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE errors)
# run-clang-tidy asks clang-tidy for colours, which a test log shows as
# escape codes.
string(ASCII 27 escape)
string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" output "${output}\n${errors}")
# A finding is "file:line:column: warning|error: text [check]"; a header's
# shows once for each source that includes it.
string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: (warning|error): [^\n]*" findings "${output}")
list(REMOVE_DUPLICATES findings)
list(LENGTH sources checked)
if(findings)
    list(LENGTH findings found)
    list(JOIN findings "\n" findings)
    message(FATAL_ERROR "${findings}\nclang-tidy's findings above, ${found} in all, in the "
                        "${checked} sources: fix each, or suppress it where it stands with "
                        "// NOLINT(check-name): reason")
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${output}\nrun-clang-tidy failed (${result}) without a finding")
endif()
message(STATUS "${checked} sources of the library and the tools are clean under .clang-tidy")
