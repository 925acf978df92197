# What a Windows developer installs: kadrel.dll with its version resource,
# the import libraries for MinGW and MSVC, kadrel.h, the command-line client
# and the stand-in service, a CMake package and a pkg-config file; CPack zips
# that tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The version resource, made from the project's version. A missing component
# of the four counts as 0.
set(KADREL_VERSION_COMMAS "")
foreach(component MAJOR MINOR PATCH TWEAK)
    set(number "${PROJECT_VERSION_${component}}")
    if(number STREQUAL "")
        set(number 0)
    endif()
    list(APPEND KADREL_VERSION_COMMAS ${number})
endforeach()
string(REPLACE ";" "," KADREL_VERSION_COMMAS "${KADREL_VERSION_COMMAS}")
configure_file(${PROJECT_SOURCE_DIR}/client/version.rc.in ${PROJECT_BINARY_DIR}/client/version.rc
               @ONLY)
target_sources(kadrel PRIVATE ${PROJECT_BINARY_DIR}/client/version.rc)

# The MinGW import library comes with the link: libkadrel.dll.a.
set_target_properties(kadrel PROPERTIES IMPORT_PREFIX lib IMPORT_SUFFIX .dll.a)
target_include_directories(kadrel INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# The MSVC import library is made from the same export list as the DLL.
find_program(KADREL_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14
             DOC "llvm-dlltool, which makes the MSVC import library kadrel.lib")
if(KADREL_LLVM_DLLTOOL)
    set(KADREL_MSVC_IMPORT_LIBRARY ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/kadrel.lib)
    add_custom_command(
        OUTPUT ${KADREL_MSVC_IMPORT_LIBRARY}
        COMMAND ${KADREL_LLVM_DLLTOOL} -m i386:x86-64 -d ${PROJECT_SOURCE_DIR}/client/kadrel.def
                -l ${KADREL_MSVC_IMPORT_LIBRARY}
        DEPENDS ${PROJECT_SOURCE_DIR}/client/kadrel.def
        COMMENT "Making the MSVC import library kadrel.lib"
        VERBATIM)
    add_custom_target(kadrel_msvc_import_library ALL DEPENDS ${KADREL_MSVC_IMPORT_LIBRARY})
else()
    message(STATUS "llvm-dlltool not found: the MSVC import library kadrel.lib is not made")
endif()

install(TARGETS kadrel EXPORT kadrelTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/kadrel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(KADREL_MSVC_IMPORT_LIBRARY)
    install(FILES ${KADREL_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
foreach(tool kadrel-cli kadrel-service)
    if(TARGET ${tool})
        install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

set(KADREL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kadrel)
install(EXPORT kadrelTargets NAMESPACE kadrel:: DESTINATION ${KADREL_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kadrelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/kadrelConfig.cmake INSTALL_DESTINATION ${KADREL_PACKAGE_DIR})
# The package is for 64-bit consumers only: the version file turns others away.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kadrelConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kadrelConfig.cmake ${PROJECT_BINARY_DIR}/kadrelConfigVersion.cmake
    DESTINATION ${KADREL_PACKAGE_DIR})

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
# The zip is for distribution: its programs carry no debug information.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_NAME kadrel)
set(CPACK_PACKAGE_VENDOR kadrel)
set(CPACK_SYSTEM_NAME win64)
# CPack's own variable of this name is left at the source package's name.
set(KADREL_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${KADREL_PACKAGE_FILE_NAME})
include(CPack)
