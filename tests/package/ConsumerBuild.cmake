# Builds the consumer project against an installed tree with find_package,
# found through CMAKE_PREFIX_PATH, and runs it beside the installed
# kadrel.dll: under the tree's emulator (Wine), or directly where none is
# needed.
#   cmake -DSOURCE_DIR=<consumer> -DBINARY_DIR=<dir> -DPREFIX=<installed tree>
#         -DCONFIGURE=<how to configure for Windows: options, comma-separated>
#         [-DEMULATOR=<wine64>] -P ConsumerBuild.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunConsumer.cmake)

file(REMOVE_RECURSE ${BINARY_DIR})
# The package is found as its users are told to find it: by its folder in
# CMAKE_PREFIX_PATH.
string(REPLACE "," ";" configure "${CONFIGURE}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} ${configure}
            -DCMAKE_PREFIX_PATH=${PREFIX}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} COMMAND_ERROR_IS_FATAL ANY)

file(COPY ${PREFIX}/bin/kadrel.dll DESTINATION ${BINARY_DIR})
kadrel_run_consumer(${BINARY_DIR}/kadrel_consumer.exe ${EMULATOR})
