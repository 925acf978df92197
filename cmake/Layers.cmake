include(${CMAKE_CURRENT_LIST_DIR}/IncludeRoots.cmake)

# Each function and each datum of the layers' code in a section of its own,
# so that the DLL's link leaves out what no export reaches (client/), and
# the flag that builds a cold source for size; each in the compiler's words.
if(MSVC)
    set(KADREL_SECTION_FLAGS /Gy /Gw)
    set(KADREL_SIZE_FLAG /O1)
else()
    set(KADREL_SECTION_FLAGS -ffunction-sections -fdata-sections)
    set(KADREL_SIZE_FLAG -Os)
endif()

# kadrel_add_layer(<folder> [ON <layer folder>...] [HEADERS_ONLY])
# Makes one of the library's layers in two targets:
#   kadrel_<folder>_headers  what code of and on the layer may include:
#                            "<folder>/..." and, through the layers it is ON,
#                            what those reach; an include that points up does
#                            not find its header;
#   kadrel_<folder>          its code, an object library compiled once for the
#                            DLL and the unit tests' static library (not made
#                            for a HEADERS_ONLY layer).
# Each header of the folder is also compiled on its own with the layer's
# settings (kadrel_check_headers).
function(kadrel_add_layer folder)
    cmake_parse_arguments(ARG "HEADERS_ONLY" "" "ON" ${ARGN})
    set(headers kadrel_${folder}_headers)
    add_library(${headers} INTERFACE)
    target_link_libraries(${headers} INTERFACE kadrel_build_settings)
    foreach(below IN LISTS ARG_ON)
        target_link_libraries(${headers} INTERFACE kadrel_${below}_headers)
    endforeach()
    kadrel_include_root(${headers} INTERFACE ${PROJECT_SOURCE_DIR}/${folder})
    kadrel_check_headers(${headers} ${PROJECT_SOURCE_DIR}/${folder} STRICT)
    if(NOT ARG_HEADERS_ONLY)
        set(layer kadrel_${folder})
        add_library(${layer} OBJECT)
        target_link_libraries(${layer} PUBLIC ${headers})
        target_compile_options(${layer} PRIVATE ${KADREL_SECTION_FLAGS})
        if(KADREL_STRICT_WARNINGS)
            target_compile_options(${layer} PRIVATE ${KADREL_STRICT_WARNING_FLAGS})
        endif()
    endif()
endfunction()

# kadrel_cold_sources(<layer target> <source>...)
# Sources of the layer whose code no call that succeeds runs: compiled for
# size rather than speed.
function(kadrel_cold_sources layer)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${layer} PROPERTIES COMPILE_OPTIONS ${KADREL_SIZE_FLAG})
endfunction()
