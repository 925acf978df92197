# What a Windows developer installs: kadrel.dll with its version resource,
# the import libraries for MinGW and MSVC, kadrel.h, the command-line client
# and the stand-in service, a CMake package and a pkg-config file; CPack zips
# that tree. The DLL's version resource and import libraries are made beside
# its target, in client/CMakeLists.txt.
include(CMakePackageConfigHelpers)

# kadrel_find_target_binutil(<variable> <tool> <what it is for>)
# Finds GNU <tool> (objcopy, objdump) for the target, whichever GNU-style
# compiler built the tree: the cross toolchain's x86_64-w64-mingw32-<tool>,
# or on Windows the <tool> beside the compiler (MSYS2's); on Linux that
# folder holds the machine's own. <variable>_SOUGHT says what was looked
# for, for a message when it is not found.
function(kadrel_find_target_binutil variable tool doc)
    find_program(${variable} NAMES ${TOOLCHAIN_PREFIX}-${tool} x86_64-w64-mingw32-${tool}
                 DOC "${doc}")
    set(sought x86_64-w64-mingw32-${tool})
    if(CMAKE_HOST_WIN32)
        get_filename_component(compiler_folder ${CMAKE_CXX_COMPILER} DIRECTORY)
        find_program(${variable} NAMES ${tool} PATHS ${compiler_folder} NO_DEFAULT_PATH)
        string(APPEND sought ", or ${tool} beside ${CMAKE_CXX_COMPILER}")
    endif()
    set(${variable}_SOUGHT "${sought}" PARENT_SCOPE)
endfunction()

install(TARGETS kadrel EXPORT kadrelTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/kadrel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(KADREL_MSVC_IMPORT_LIBRARY)
    install(FILES ${KADREL_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(TARGETS kadrel-cli kadrel-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The installed programs carry no debug information: each one's goes into a
# file of its own beside it (kadrel.dll.debug), which the program names in a
# .gnu_debuglink section, where gdb and other DWARF debuggers look for it, as
# Windows libraries ship a release DLL and its symbols apart. The build
# tree's programs keep theirs, for the tests' backtraces. GNU objcopy of the
# target splits it, whichever GNU-style compiler built the tree: the cross
# toolchain's, or on Windows the one beside the compiler (MSYS2's). MSVC
# keeps the debug information apart already, in a .pdb beside each program,
# which is installed instead. A GNU build with no objcopy (or configured with
# -DKADREL_OBJCOPY= empty) ships its programs whole, and says so here and in
# the package's README.txt.
set(KADREL_SPLIT_PROGRAMS kadrel.dll kadrel-cli.exe kadrel-service.exe)
if(MSVC)
    set(KADREL_DEBUG_INFORMATION pdb)
    install(FILES $<TARGET_PDB_FILE:kadrel> $<TARGET_PDB_FILE:kadrel-cli>
                  $<TARGET_PDB_FILE:kadrel-service>
            DESTINATION ${CMAKE_INSTALL_BINDIR} OPTIONAL)
else()
    kadrel_find_target_binutil(KADREL_OBJCOPY objcopy
        "GNU objcopy for the target, which splits the installed programs' debug information")
    if(KADREL_OBJCOPY)
        set(KADREL_DEBUG_INFORMATION split)
    else()
        set(KADREL_DEBUG_INFORMATION inside)
        message(WARNING "No objcopy for the target was found (${KADREL_OBJCOPY_SOUGHT}; KADREL_OBJCOPY): "
                        "the package's programs keep their debug information inside, "
                        "unstripped, and its README.txt says so")
    endif()
endif()
if(KADREL_DEBUG_INFORMATION STREQUAL "split")
    install(CODE "
        foreach(program IN ITEMS ${KADREL_SPLIT_PROGRAMS})
            set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
            message(STATUS \"Splitting off the debug information: \${file}.debug\")
            execute_process(COMMAND \"${KADREL_OBJCOPY}\" --only-keep-debug \${file} \${file}.debug
                            COMMAND_ERROR_IS_FATAL ANY)
            execute_process(COMMAND \"${KADREL_OBJCOPY}\" --strip-all
                                    --add-gnu-debuglink=\${file}.debug \${file}
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()")
endif()
# The CMake package's folder, which README.txt names.
set(KADREL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kadrel)

# A short usage text at the top of the tree, and so of the zip: what each
# file is, how to build against it, how to try it without a printer.
# Its lines for the import libraries and the debug information name what
# this tree installs.
set(KADREL_README_IMPORT_LIBRARIES "")
if(MSVC)
    string(APPEND KADREL_README_IMPORT_LIBRARIES
        "  lib/kadrel.lib           the import library for MSVC\n")
else()
    string(APPEND KADREL_README_IMPORT_LIBRARIES
        "  lib/libkadrel.dll.a      the import library for MinGW\n")
    if(KADREL_MSVC_IMPORT_LIBRARY)
        string(APPEND KADREL_README_IMPORT_LIBRARIES
            "  lib/kadrel.lib           the import library for MSVC\n")
    endif()
endif()
if(KADREL_DEBUG_INFORMATION STREQUAL "split")
    string(CONCAT KADREL_README_DEBUG_INFORMATION
        "  bin/*.debug              the debug information of each of the three, which\n"
        "                           gdb finds through the program's debug link; not\n"
        "                           needed to run them, and safe to leave out\n")
elseif(KADREL_DEBUG_INFORMATION STREQUAL "pdb")
    string(CONCAT KADREL_README_DEBUG_INFORMATION
        "  bin/*.pdb                the debug information of each of the three, which\n"
        "                           Visual Studio and WinDbg find beside the program;\n"
        "                           not needed to run them, and safe to leave out\n")
else()
    string(CONCAT KADREL_README_DEBUG_INFORMATION
        "  (no bin/*.debug)         the three carry their debug information inside,\n"
        "                           unstripped: no objcopy was found to split it off\n"
        "                           when this package was made (objcopy --strip-all\n"
        "                           makes them smaller)\n")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageReadme.txt.in ${PROJECT_BINARY_DIR}/README.txt
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

install(EXPORT kadrelTargets NAMESPACE kadrel:: DESTINATION ${KADREL_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kadrelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/kadrelConfig.cmake INSTALL_DESTINATION ${KADREL_PACKAGE_DIR})
# The package is for 64-bit consumers only: the version file turns others away.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kadrelConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kadrelConfig.cmake ${PROJECT_BINARY_DIR}/kadrelConfigVersion.cmake
    DESTINATION ${KADREL_PACKAGE_DIR})
# A toolchain file for applications built on Linux with MinGW-w64, which the
# package's refusal of another system, README.txt and the README name, and
# package.consumer builds with.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/PackageToolchain.cmake DESTINATION ${KADREL_PACKAGE_DIR}
    RENAME toolchain-mingw-w64-x86_64.cmake)

# A pkg-config file for MinGW and MSYS2 builds. It lies in <libdir>/pkgconfig
# and names the install prefix relative to itself ("../.." for lib/), so that
# the tree and the unpacked zip work wherever they lie; computed, so that
# another CMAKE_INSTALL_LIBDIR still leads back to the prefix.
set(KADREL_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KADREL_PC_PREFIX_FROM_PCFILEDIR /prefix/${KADREL_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" KADREL_PC_PREFIX_FROM_PCFILEDIR "${KADREL_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/kadrel.pc.in ${PROJECT_BINARY_DIR}/kadrel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kadrel.pc DESTINATION ${KADREL_PC_DIR})

set(CPACK_GENERATOR ZIP)
# The zip holds the installed tree as it is: programs stripped, and their
# debug information beside them.
set(CPACK_STRIP_FILES FALSE)
set(CPACK_PACKAGE_NAME kadrel)
set(CPACK_PACKAGE_VENDOR kadrel)
set(CPACK_SYSTEM_NAME win64)
# CPack's own variable of this name is left at the source package's name.
set(KADREL_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${KADREL_PACKAGE_FILE_NAME})
include(CPack)
