# Checks with objdump what the installed programs are and ask of Windows:
# kadrel.dll exports exactly the names listed in kadrel.def, carries a
# version resource and takes at most SIZE_LIMIT bytes (0: any size); every
# program of bin/ imports system DLLs only (and kadrel.dll), so that the tree
# runs on a clean Windows, and, where its debug information was split off
# (DEBUG_INFORMATION "split"), carries none, only the name of the file beside
# it that holds it.
#   cmake -DOBJDUMP=<objdump> -DDEF=<kadrel.def> -DBIN_DIR=<bin> -DSIZE_LIMIT=<bytes>
#         -DDEBUG_INFORMATION=<split|inside> -P CheckDllShape.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ExpectFiles.cmake)

# Brackets would group CMake list elements: objdump's "[   0]" become "<   0>".
function(read_private_headers file out)
    execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "[" "<" text "${text}")
    string(REPLACE "]" ">" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(system_dll "^(kernel32|user32|advapi32|msvcrt|ucrtbase|ntdll|version|winspool\\.drv|api-ms-win-.*)(\\.dll)?$")

file(GLOB programs ${BIN_DIR}/*.dll ${BIN_DIR}/*.exe)
foreach(program IN LISTS programs)
    read_private_headers(${program} headers)
    get_filename_component(name ${program} NAME)
    if(DEBUG_INFORMATION STREQUAL "split")
        execute_process(COMMAND ${OBJDUMP} -h ${program} OUTPUT_VARIABLE sections
                        COMMAND_ERROR_IS_FATAL ANY)
        if(sections MATCHES " (\\.debug_[a-z_]+) ")
            message(FATAL_ERROR "${name} carries debug information (${CMAKE_MATCH_1})")
        endif()
        if(NOT sections MATCHES " \\.gnu_debuglink ")
            message(FATAL_ERROR "${name} names no file of debug information (.gnu_debuglink)")
        endif()
        if(NOT EXISTS ${program}.debug)
            message(FATAL_ERROR "${name}.debug, its debug information, is missing")
        endif()
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    foreach(import IN LISTS imports)
        string(REPLACE "DLL Name: " "" dll "${import}")
        string(TOLOWER "${dll}" dll)
        if(NOT dll MATCHES "${system_dll}" AND NOT (dll STREQUAL "kadrel.dll" AND NOT name STREQUAL "kadrel.dll"))
            message(FATAL_ERROR "${name} imports ${dll}, which a clean Windows does not have")
        endif()
    endforeach()
endforeach()

file(SIZE ${BIN_DIR}/kadrel.dll dll_size)
if(SIZE_LIMIT EQUAL 0)
    message(STATUS "kadrel.dll takes ${dll_size} bytes (no limit for this build type)")
elseif(dll_size GREATER SIZE_LIMIT)
    message(FATAL_ERROR "kadrel.dll takes ${dll_size} bytes, more than the ${SIZE_LIMIT} allowed")
else()
    message(STATUS "kadrel.dll takes ${dll_size} bytes (at most ${SIZE_LIMIT})")
endif()

read_private_headers(${BIN_DIR}/kadrel.dll headers)
string(REGEX MATCHALL "\t< *[0-9]+> [A-Za-z_][A-Za-z0-9_]*\n" lines "${headers}")
set(exported "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\t< *[0-9]+> ([A-Za-z0-9_]+)\n$" "\\1" function "${line}")
    list(APPEND exported ${function})
endforeach()

file(STRINGS ${DEF} definition)
set(listed "")
set(in_exports FALSE)
foreach(line IN LISTS definition)
    if(line MATCHES "^EXPORTS")
        set(in_exports TRUE)
    elseif(in_exports AND line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
        list(APPEND listed ${CMAKE_MATCH_1})
    endif()
endforeach()
if(NOT listed)
    message(FATAL_ERROR "${DEF} lists no exports")
endif()
kadrel_expect_files("exports of kadrel.dll against ${DEF}" "${exported}" "${listed}")

# A type entry (the least indented) of 16, RT_VERSION.
if(NOT headers MATCHES "The .rsrc Resource Directory section:.*\n[0-9a-f]+   Entry: ID: 0x000010,")
    message(FATAL_ERROR "kadrel.dll has no version resource")
endif()
