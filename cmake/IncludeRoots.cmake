# kadrel_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <folder> [SYSTEM])
# Puts on <target>'s include path a folder of the build tree that holds a
# single link to <folder>, made at configure time. A folder of the repository
# is linked under the path it has there, so that an include of
# "tools/common/..." reaches tools/common and nothing that lies beside it
# (tools/cli) can be reached through that path; a folder elsewhere, under its
# own name (CLI/ and nlohmann/ of /usr/include, without Linux's own headers).
# This is how every room of the house sees itself and what it builds on, and
# nothing else. SYSTEM: warnings of those headers are not ours to make errors
# of.
function(kadrel_include_root target scope folder)
    cmake_parse_arguments(ARG "SYSTEM" "" "" ${ARGN})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${folder})
    if(path MATCHES "^\\.\\./" OR IS_ABSOLUTE "${path}")
        get_filename_component(path ${folder} NAME)
    endif()
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${folder} ${root}/${path} SYMBOLIC)
    # A coverage build counts what is reached through the link under the
    # folder's own path, as the code of the folder itself is counted.
    if(KADREL_COVERAGE)
        target_compile_options(kadrel_build_settings INTERFACE
            -fprofile-prefix-map=${root}/${path}=${folder})
    endif()
    if(ARG_SYSTEM)
        target_include_directories(${target} SYSTEM ${scope} ${root})
    else()
        target_include_directories(${target} ${scope} ${root})
    endif()
endfunction()

# kadrel_check_headers(<target> <folder> [STRICT])
# Compiles each header of <folder> on its own with <target>'s usage
# requirements (the object library <target>_checks), so that a header that
# only some code includes cannot reach beyond what <target> may see
# unnoticed, and none leans on what its includer happened to include first.
# STRICT: with KADREL_STRICT_WARNINGS, under the library's strict warnings.
function(kadrel_check_headers target folder)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${folder}/*.h)
    set(checks "")
    foreach(header IN LISTS headers)
        string(MAKE_C_IDENTIFIER ${header} name)
        set(check ${CMAKE_BINARY_DIR}/header-checks/${target}/${name}.cpp)
        file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
        list(APPEND checks ${check})
    endforeach()
    if(NOT checks)
        return()
    endif()
    add_library(${target}_checks OBJECT ${checks})
    target_link_libraries(${target}_checks PRIVATE ${target})
    if(KADREL_STRICT_WARNINGS AND "STRICT" IN_LIST ARGN)
        target_compile_options(${target}_checks PRIVATE ${KADREL_STRICT_WARNING_FLAGS})
    endif()
endfunction()
