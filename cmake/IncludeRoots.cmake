# kadrel_include_root(<target> <PUBLIC|INTERFACE> <folder> [SYSTEM])
# Puts on <target>'s include path a folder of the build tree that holds a
# single link, to <folder> under its own name, made at configure time: an
# include of "<name>/..." reaches <folder>, and nothing that lies beside it
# can be reached through that path. The library's layers see themselves and
# the layers below in this way, and the tools see CLI/ and nlohmann/ of
# /usr/include without Linux's own headers. SYSTEM: warnings of those
# headers are not ours to make errors of.
function(kadrel_include_root target scope folder)
    cmake_parse_arguments(ARG "SYSTEM" "" "" ${ARGN})
    get_filename_component(name ${folder} NAME)
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
    # A coverage build counts what is reached through the link under the
    # folder's own path, as the code of the folder itself is counted.
    if(KADREL_COVERAGE)
        target_compile_options(kadrel_build_settings INTERFACE
            -fprofile-prefix-map=${root}/${name}=${folder})
    endif()
    if(ARG_SYSTEM)
        target_include_directories(${target} SYSTEM ${scope} ${root})
    else()
        target_include_directories(${target} ${scope} ${root})
    endif()
endfunction()
