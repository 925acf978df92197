# Configures the project as a build on Windows in an MSYS2 shell would be,
# builds kadrel.dll and kadrel-cli.exe, and checks what such a tree is:
#   - no toolchain file: the system and the compilers named directly;
#   - CLI11 and nlohmann-json found as CMake packages in a prefix laid out as
#     MSYS2's (<prefix>/include, <prefix>/share/cmake), which the compiler
#     searches as MSYS2's GCC searches its own, so that their targets are
#     used as they are;
#   - no objcopy (KADREL_OBJCOPY empty): the package keeps the debug
#     information inside, and its README.txt says so;
#   - the include roots made of forwarding headers, and no link;
#   - no emulator: no Wine fixture, and each test runs its program directly.
# The tree is configured anew each time and built on what it built before.
#   cmake -DSOURCE_DIR=<repository> -DBINARY_DIR=<tree> -DPREFIX=<packages' prefix>
#         -DGENERATOR=<generator> -DMAKE_PROGRAM=<make or ninja>
#         -DC_COMPILER=<MinGW gcc> -DCXX_COMPILER=<MinGW g++> -DRC_COMPILER=<windres>
#         -DCLI11_CONFIG=<CLI11's package folder> -DCLI11_HEADERS=<its CLI folder>
#         -DJSON_CONFIG=<nlohmann_json's package folder> -DJSON_HEADERS=<its nlohmann folder>
#         -DJOBS=<n> -P Msys2StyleBuild.cmake

# The prefix, copied from the machine's packages; a copy keeps the files'
# times, so that what was built on them is not built again.
foreach(package IN ITEMS CLI11 JSON)
    get_filename_component(name ${${package}_CONFIG} NAME)
    file(COPY ${${package}_CONFIG}/ DESTINATION ${PREFIX}/share/cmake/${name})
    file(COPY ${${package}_HEADERS} DESTINATION ${PREFIX}/include)
endforeach()

file(REMOVE ${BINARY_DIR}/CMakeCache.txt)
set(searched "-isystem ${PREFIX}/include")
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
            -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_SYSTEM_NAME=Windows
            -DCMAKE_SYSTEM_PROCESSOR=x86_64 -DCMAKE_C_COMPILER=${C_COMPILER}
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_RC_COMPILER=${RC_COMPILER}
            -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_C_FLAGS=${searched}
            -DCMAKE_CXX_FLAGS=${searched} -DKADREL_OBJCOPY=
    OUTPUT_VARIABLE configured ERROR_VARIABLE configured RESULT_VARIABLE result)
message("${configured}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring as an MSYS2 build failed (${result})")
endif()

function(expect_said text)
    string(REGEX REPLACE "[ \n]+" " " said "${configured}")
    string(FIND "${said}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "configuring did not say \"${text}\"")
    endif()
endfunction()
expect_said("No emulator: the test programs run as they are")
expect_said("No objcopy for the target was found")
if(configured MATCHES "through an include root")
    message(FATAL_ERROR "a package was reached through an include root, not used as it is")
endif()

file(READ ${BINARY_DIR}/README.txt readme)
if(NOT readme MATCHES "no objcopy was found")
    message(FATAL_ERROR "the package's README.txt does not say that no objcopy split the "
                        "debug information off:\n${readme}")
endif()

file(GLOB_RECURSE links LIST_DIRECTORIES true ${BINARY_DIR}/include-roots/*)
foreach(entry IN LISTS links)
    if(IS_SYMLINK ${entry})
        message(FATAL_ERROR "${entry} is a link: the include roots must work without")
    endif()
endforeach()
set(forwarder ${BINARY_DIR}/include-roots/kadrel_core_headers/core/InterfacePtr.h)
file(READ ${forwarder} forwarded)
if(NOT forwarded STREQUAL "#include \"${SOURCE_DIR}/core/InterfacePtr.h\"\n")
    message(FATAL_ERROR "${forwarder} does not forward to its header: ${forwarded}")
endif()

execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BINARY_DIR} --show-only=json-v1
                OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
    message(FATAL_ERROR "the tree has no tests")
endif()
math(EXPR last "${count} - 1")
set(program "")
foreach(index RANGE ${last})
    string(JSON name GET "${listing}" tests ${index} name)
    if(name MATCHES "^wine\\.")
        message(FATAL_ERROR "the tree has the Wine fixture's ${name}")
    elseif(name STREQUAL "unit.core")
        # The judge's command: cmake ... -P Judge.cmake -- <program>
        string(JSON arguments LENGTH "${listing}" tests ${index} command)
        foreach(argument RANGE 1 ${arguments})
            math(EXPR at "${argument} - 1")
            string(JSON word GET "${listing}" tests ${index} command ${at})
            if(word STREQUAL "--")
                string(JSON program GET "${listing}" tests ${index} command ${argument})
                break()
            endif()
        endforeach()
    endif()
endforeach()
if(NOT program MATCHES "/unit\\.core\\.exe$")
    message(FATAL_ERROR "unit.core does not run its program directly, but \"${program}\"")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target kadrel kadrel-cli
                        -j ${JOBS}
                COMMAND_ERROR_IS_FATAL ANY)
foreach(built IN ITEMS kadrel.dll kadrel-cli.exe)
    if(NOT EXISTS ${BINARY_DIR}/bin/${built})
        message(FATAL_ERROR "the build made no bin/${built}")
    endif()
endforeach()
message("configured as an MSYS2 build, and kadrel.dll and kadrel-cli.exe built")
