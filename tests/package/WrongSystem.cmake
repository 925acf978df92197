# Configures the consumer project for the machine's own system, with no
# toolchain file, against the installed package: find_package must fail,
# saying that the library is for Windows and naming the toolchain to use.
#   cmake -DSOURCE_DIR=<consumer> -DBINARY_DIR=<dir> -DPREFIX=<installed tree>
#         -P WrongSystem.cmake
file(REMOVE_RECURSE ${BINARY_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}
            -Dkadrel_DIR=${PREFIX}/lib/cmake/kadrel
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the consumer was configured for this system:\n${output}")
endif()
string(REGEX REPLACE "[ \n]+" " " said "${output}")
foreach(part "kadrel is a library for 64-bit Windows" "x86_64-w64-mingw32"
             "CMAKE_TOOLCHAIN_FILE")
    string(FIND "${said}" "${part}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "configuring did not say \"${part}\":\n${output}")
    endif()
endforeach()
message(STATUS "find_package(kadrel) turned the project for this system away")
