# Builds the consumer project against an installed tree with find_package and
# runs it under Wine beside the installed kadrel.dll.
#   cmake -DSOURCE_DIR=<consumer> -DBINARY_DIR=<dir> -DPREFIX=<installed tree>
#         -DTOOLCHAIN=<toolchain file> -DWINE=<wine64> -P ConsumerBuild.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunConsumer.cmake)

file(REMOVE_RECURSE ${BINARY_DIR})
# The cross toolchain searches packages inside its own root only, so the
# package folder is named directly.
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
            -Dkadrel_DIR=${PREFIX}/lib/cmake/kadrel
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} COMMAND_ERROR_IS_FATAL ANY)

file(COPY ${PREFIX}/bin/kadrel.dll DESTINATION ${BINARY_DIR})
kadrel_run_consumer(${BINARY_DIR}/kadrel_consumer.exe ${WINE})
