include(${CMAKE_CURRENT_LIST_DIR}/IncludeRoots.cmake)

# kadrel_add_layer(<folder> [ON <layer target below>])
# Makes the object library kadrel_<folder>, whose code and users reach
# "<folder>/..." and, through the layer below, what that layer reaches: an
# include that points up does not find its header. Each header of the
# folder is also compiled on its own with the layer's settings (the object
# library kadrel_<folder>_headers), so that one which only a higher layer's
# code includes cannot point up unnoticed, and none leans on what its
# includer happened to include first.
function(kadrel_add_layer folder)
    cmake_parse_arguments(ARG "" "ON" "" ${ARGN})
    set(layer kadrel_${folder})
    add_library(${layer} OBJECT)
    target_link_libraries(${layer} PUBLIC kadrel_build_settings ${ARG_ON})
    kadrel_include_root(${layer} PUBLIC ${PROJECT_SOURCE_DIR}/${folder})
    if(KADREL_STRICT_WARNINGS)
        target_compile_options(${layer} PRIVATE ${KADREL_STRICT_WARNING_FLAGS})
    endif()

    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
         ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    set(checks "")
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME_WE)
        set(check ${CMAKE_CURRENT_BINARY_DIR}/header-checks/${name}.cpp)
        file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
        list(APPEND checks ${check})
    endforeach()
    add_library(${layer}_headers OBJECT ${checks})
    target_link_libraries(${layer}_headers PRIVATE ${layer})
    if(KADREL_STRICT_WARNINGS)
        target_compile_options(${layer}_headers PRIVATE ${KADREL_STRICT_WARNING_FLAGS})
    endif()
endfunction()
