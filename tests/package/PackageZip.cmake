# Makes the zip package with CPack and checks that it holds exactly the files
# of the installed tree, under one folder named after the package.
#   cmake -DCPACK_CONFIG=<CPackConfig.cmake> -DOUTPUT_DIR=<dir> -DPACKAGE=<name>
#         -DEXPECTED=<a,b,...> -P PackageZip.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ExpectFiles.cmake)

file(REMOVE_RECURSE ${OUTPUT_DIR})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${CPACK_CONFIG} -B ${OUTPUT_DIR}
                COMMAND_ERROR_IS_FATAL ANY)
set(zip ${OUTPUT_DIR}/${PACKAGE}.zip)
if(NOT EXISTS ${zip})
    message(FATAL_ERROR "CPack made no ${zip}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" entries "${listing}")
set(packaged "")
foreach(entry IN LISTS entries)
    if(entry MATCHES "/$")
        continue() # a folder
    endif()
    string(REGEX REPLACE "^${PACKAGE}/" "" file "${entry}")
    if(file STREQUAL entry)
        message(FATAL_ERROR "${entry} lies outside the package folder ${PACKAGE}/")
    endif()
    list(APPEND packaged ${file})
endforeach()
string(REPLACE "," ";" expected "${EXPECTED}")
kadrel_expect_files("${zip}" "${packaged}" "${expected}")
