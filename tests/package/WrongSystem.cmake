# Configures the consumer project for the machine's own system, with no
# toolchain file, against the installed package found as its users find it:
# find_package must fail with the package's whole message, which says that
# the library is for Windows and names the shipped toolchain file and the
# prefix to configure with, word for word. CMake wraps and indents the
# message, and puts two spaces after a full stop: only whitespace is
# evened out before the comparison.
#   cmake -DSOURCE_DIR=<consumer> -DBINARY_DIR=<dir> -DPREFIX=<installed tree>
#         -P WrongSystem.cmake
file(REMOVE_RECURSE ${BINARY_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -DCMAKE_PREFIX_PATH=${PREFIX}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the consumer was configured for this system:\n${output}")
endif()

# What CMake says of a package that turned the project away, and the
# package's reason, which ends the error: the next thing CMake prints is its
# verdict on the configuration.
string(CONCAT expected
    "but it set kadrel_FOUND to FALSE so package \"kadrel\" is considered to be NOT FOUND. "
    "Reason given by package: "
    "kadrel is a library for 64-bit Windows, and this project is configured for "
    "${CMAKE_HOST_SYSTEM_NAME}: build it for Windows. On Linux, configure it with the MinGW-w64 "
    "toolchain file that comes with kadrel: "
    "-DCMAKE_TOOLCHAIN_FILE=${PREFIX}/lib/cmake/kadrel/toolchain-mingw-w64-x86_64.cmake "
    "-DCMAKE_PREFIX_PATH=${PREFIX} "
    "-- Configuring incomplete, errors occurred!")
string(REGEX REPLACE "[ \t\r\n]+" " " said "${output}")
string(FIND "${said}" "${expected}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "configuring did not say, whitespace aside:\n${expected}\nIt said:\n${output}")
endif()
message(STATUS "find_package(kadrel) turned the project for this system away, with its whole message")
