# Fails when a C or C++ source of the repository differs from what
# clang-format makes of it under the checked-in .clang-format, naming each
# place. Templates for configure_file (*.in) are left out: their @NAME@
# placeholders are not C++.
#   cmake -DCLANG_FORMAT=<clang-format> -DSOURCE_DIR=<repository> -P CheckFormat.cmake
set(folders base bench client core harness include protocol spooler tests tools)
set(sources "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.c ${SOURCE_DIR}/${folder}/*.cpp
         ${SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${found})
endforeach()
if(NOT sources)
    message(FATAL_ERROR "no C or C++ source found under ${SOURCE_DIR}")
endif()
list(LENGTH sources count)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result ERROR_VARIABLE report)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${report}\nclang-format would change the places above; "
                        "run clang-format -i on those files")
endif()
message(STATUS "${count} files follow .clang-format")
