# kadrel_targets_below(<variable> <folder>...)
# The targets made in each of the folders (full paths, each added with
# add_subdirectory or the top folder) and in the folders below them, in the
# order CMake made the folders.
function(kadrel_targets_below variable)
    set(found "")
    set(folders ${ARGN})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${below})
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND found ${targets})
    endwhile()
    set(${variable} ${found} PARENT_SCOPE)
endfunction()
