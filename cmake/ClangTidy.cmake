# KADREL_CLANG_TIDY has clang-tidy check each source of the library and the
# tools, under the checked-in .clang-tidy, as it is compiled: a finding fails
# that source's compile (.clang-tidy makes every warning an error), and a
# rebuild checks what changed and nothing else. clang-tidy reads the
# compiler's command line as clang's own front end does, so only a tree that
# clang builds sets it (the clang preset, build/clang). The targets made in
# KADREL_TIDY_FOLDERS are checked (CMAKE_CXX_CLANG_TIDY around them, in the
# top CMakeLists.txt); GoogleTest, the tests, the harness and the probes are
# not, nor the header checks (kadrel_check_headers), whose headers are
# checked through the sources that include them. lint.clang_tidy proves it
# is on.
include(${CMAKE_CURRENT_LIST_DIR}/TargetsBelow.cmake)
option(KADREL_CLANG_TIDY "Check the library and the tools with clang-tidy as they compile" OFF)
set(KADREL_TIDY_FOLDERS base client core spooler tools)
set(KADREL_CLANG_TIDY_COMMAND "")
if(KADREL_CLANG_TIDY)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KADREL_CLANG_TIDY needs clang (the clang preset), not "
                            "${CMAKE_CXX_COMPILER_ID}")
    endif()
    find_program(KADREL_CLANG_TIDY_EXECUTABLE NAMES clang-tidy clang-tidy-14 REQUIRED
                 DOC "clang-tidy, which checks the library and the tools against .clang-tidy")
    # The checked-in .clang-tidy named, so that a source outside the
    # repository (lint.clang_tidy's probe, in the tree) is held to it too;
    # --quiet: no count of the findings suppressed in system headers for
    # each source.
    set(KADREL_CLANG_TIDY_COMMAND ${KADREL_CLANG_TIDY_EXECUTABLE}
        --config-file=${PROJECT_SOURCE_DIR}/.clang-tidy --quiet)
    # The include folders on the command line itself: clang-tidy does not
    # read the response file that Makefiles pass them in for Windows targets,
    # and would find none of the project's headers.
    set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)
endif()

# kadrel_tidied_sources(<variable> [<file>...])
# The C++ sources, by full path, of the targets made in KADREL_TIDY_FOLDERS
# and below that clang-tidy checks with KADREL_CLANG_TIDY_COMMAND; each is
# made to depend on the files given, if any.
function(kadrel_tidied_sources variable)
    set(checked "")
    set(folders ${KADREL_TIDY_FOLDERS})
    list(TRANSFORM folders PREPEND ${PROJECT_SOURCE_DIR}/)
    kadrel_targets_below(targets ${folders})
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(tidy ${target} CXX_CLANG_TIDY)
        if(type STREQUAL "INTERFACE_LIBRARY" OR NOT tidy STREQUAL "${KADREL_CLANG_TIDY_COMMAND}")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(TRANSFORM sources PREPEND ${source_dir}/ REGEX "^[^/]")
        list(APPEND checked ${sources})
        if(ARGN AND sources)
            set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY
                         OBJECT_DEPENDS ${ARGN})
        endif()
    endforeach()
    list(SORT checked)
    set(${variable} ${checked} PARENT_SCOPE)
endfunction()

# kadrel_tidy_dependencies()
# Once the checked targets are made: each checked source is compiled again,
# and so checked again, when .clang-tidy or the clang-tidy command changes,
# also when clang-tidy is turned on in a tree that was built without it.
function(kadrel_tidy_dependencies)
    if(NOT KADREL_CLANG_TIDY)
        return()
    endif()
    set(stamp ${CMAKE_BINARY_DIR}/clang-tidy-command.txt)
    file(CONFIGURE OUTPUT ${stamp} CONTENT "${KADREL_CLANG_TIDY_COMMAND}\n")
    kadrel_tidied_sources(sources ${PROJECT_SOURCE_DIR}/.clang-tidy ${stamp})
endfunction()
