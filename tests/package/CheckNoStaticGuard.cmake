# Reads the symbol table of the build tree's kadrel.dll, which keeps its
# symbols, and fails when it holds the C++ runtime's guard of function-local
# statics: __cxa_guard_acquire takes a lock on a static's first use, and the
# library takes no locks. A table without the DLL's own exports is no
# symbol table to judge by.
#   cmake -DOBJDUMP=<GNU objdump> -DDLL=<kadrel.dll> -P CheckNoStaticGuard.cmake
execute_process(COMMAND ${OBJDUMP} -t ${DLL} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
if(NOT symbols MATCHES "GetVornPrinterStatusW")
    message(FATAL_ERROR "${DLL} has no symbol table to read (objdump -t names no export)")
endif()
string(REGEX MATCHALL "__cxa_guard_[a-z]+" guards "${symbols}")
if(guards)
    list(REMOVE_DUPLICATES guards)
    message(FATAL_ERROR "${DLL} holds ${guards}: a function-local static is initialised under "
                        "the runtime's lock (nm -A on the library's objects names which)")
endif()
message(STATUS "${DLL} holds no guard of function-local statics")
