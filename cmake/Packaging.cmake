# What a Windows developer installs: kadrel.dll with its version resource,
# the import libraries for MinGW and MSVC, kadrel.h, the command-line client
# and the stand-in service, a CMake package and a pkg-config file; CPack zips
# that tree. The DLL's version resource and import libraries are made beside
# its target, in client/CMakeLists.txt.
include(CMakePackageConfigHelpers)

install(TARGETS kadrel EXPORT kadrelTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/kadrel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(KADREL_MSVC_IMPORT_LIBRARY)
    install(FILES ${KADREL_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(TARGETS kadrel-cli kadrel-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A short usage text at the top of the tree, and so of the zip: what each
# file is, how to build against it, how to try it without a printer.
configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageReadme.txt.in ${PROJECT_BINARY_DIR}/README.txt
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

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
