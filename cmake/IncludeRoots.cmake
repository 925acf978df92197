# kadrel_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <folder> [SYSTEM])
# Puts on <target>'s include path a folder of the build tree that holds, for
# each header of <folder> and its subfolders, a forwarding header of one line
# that includes it by its full path, made at configure time. A folder of the
# repository is laid out under the path it has there, so that an include of
# "tools/common/..." reaches tools/common and nothing that lies beside it
# (tools/cli) can be reached through that path; a folder elsewhere, under
# its own name (CLI/ and nlohmann/ of /usr/include, without Linux's own
# headers). This is how every room of the house sees itself and what it
# builds on, and nothing else. SYSTEM: warnings of those headers are not ours
# to make errors of (GCC and clang take a header that a system header
# includes for one too).
# Forwarding headers work wherever the build runs, where links would not:
# Windows makes a symbolic link only with Developer Mode on or for an
# administrator. The compiler, its diagnostics, the debug information and
# the coverage counts see each header under its own path. A header added to
# the folder is found at the next build, which configures again; one taken
# away loses its forwarder then.
set(KADREL_HEADER_PATTERNS *.h *.hpp)
function(kadrel_include_root target scope folder)
    cmake_parse_arguments(ARG "SYSTEM" "" "" ${ARGN})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${folder})
    if(path MATCHES "^\\.\\./" OR IS_ABSOLUTE "${path}")
        get_filename_component(path ${folder} NAME)
    endif()
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    set(forwarders ${root}/${path})
    # A tree configured before forwarders came holds a link to the folder
    # here: it goes first, so that nothing below is done inside the folder.
    if(IS_SYMLINK ${forwarders})
        file(REMOVE ${forwarders})
    endif()
    list(TRANSFORM KADREL_HEADER_PATTERNS PREPEND ${folder}/ OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${folder} ${patterns})
    file(MAKE_DIRECTORY ${forwarders})
    set(made "")
    foreach(header IN LISTS headers)
        set(forwarder ${forwarders}/${header})
        set(text "#include \"${folder}/${header}\"\n")
        # Written only when its text changes, so that nothing rebuilds for it.
        set(old "")
        if(EXISTS ${forwarder})
            file(READ ${forwarder} old)
        endif()
        if(NOT old STREQUAL text)
            file(WRITE ${forwarder} "${text}")
        endif()
        list(APPEND made ${forwarder})
    endforeach()
    file(GLOB_RECURSE left LIST_DIRECTORIES false ${forwarders}/*)
    list(REMOVE_ITEM left ${made})
    if(left)
        file(REMOVE ${left})
    endif()
    set_property(GLOBAL APPEND PROPERTY KADREL_FORWARDERS ${made})
    if(ARG_SYSTEM)
        target_include_directories(${target} SYSTEM ${scope} ${root})
    else()
        target_include_directories(${target} ${scope} ${root})
    endif()
endfunction()

# Once every root is made, the list of all their forwarding headers,
# include-roots/headers.txt, written only when it changes: what each root
# lets its targets see, which the layer probes are compiled again for
# (tests/layers).
function(kadrel_write_root_list)
    get_property(forwarders GLOBAL PROPERTY KADREL_FORWARDERS)
    list(SORT forwarders)
    list(JOIN forwarders "\n" text)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/include-roots/headers.txt CONTENT "${text}\n")
endfunction()
cmake_language(DEFER CALL kadrel_write_root_list)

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
    # clang-tidy sees each header through the sources that include it.
    set_target_properties(${target}_checks PROPERTIES CXX_CLANG_TIDY "")
    if(KADREL_STRICT_WARNINGS AND "STRICT" IN_LIST ARGN)
        target_compile_options(${target}_checks PRIVATE ${KADREL_STRICT_WARNING_FLAGS})
    endif()
endfunction()
