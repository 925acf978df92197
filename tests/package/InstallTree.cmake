# Installs the build tree into an empty prefix and checks that it holds
# exactly the package's files.
#   cmake -DBUILD_DIR=<build tree> -DPREFIX=<prefix> -DEXPECTED=<a,b,...> -P InstallTree.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ExpectFiles.cmake)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
string(REPLACE "," ";" expected "${EXPECTED}")
kadrel_expect_files("installed tree ${PREFIX}" "${installed}" "${expected}")
