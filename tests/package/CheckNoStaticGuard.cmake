# Reads the symbol tables of the given files (the build tree's kadrel.dll,
# which keeps its symbols, or the library's objects) and fails when one
# holds the C++ runtime's guard of function-local statics:
# __cxa_guard_acquire takes a lock on a static's first use, and the
# library's own code takes no locks. A table without the library's own
# names is no symbol table to judge by.
#   cmake -DOBJDUMP=<GNU objdump> -DFILES=<file>,<file>... -P CheckNoStaticGuard.cmake
string(REPLACE "," ";" files "${FILES}")
foreach(file IN LISTS files)
    execute_process(COMMAND ${OBJDUMP} -t ${file} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    if(NOT symbols MATCHES "VornDelvarine")
        message(FATAL_ERROR "${file} has no symbol table to read (objdump -t names none of ours)")
    endif()
    string(REGEX MATCHALL "__cxa_guard_[a-z]+" guards "${symbols}")
    if(guards)
        list(REMOVE_DUPLICATES guards)
        message(FATAL_ERROR "${file} holds ${guards}: a function-local static is initialised "
                            "under the runtime's lock")
    endif()
endforeach()
list(LENGTH files count)
message(STATUS "none of the ${count} files holds a guard of function-local statics")
