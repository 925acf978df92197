# kadrel_run_consumer(<program> [<emulator>])
# Runs a build of consumer/main.c, under the emulator (Wine) when one is
# given, and fails the running script unless it exits with 0 and prints its
# closing line, which it does when every call gave its documented result and
# last error. Its output is shown, so that the test's verdict rules see a
# crash report in it.
function(kadrel_run_consumer program)
    execute_process(COMMAND ${ARGN} ${program} RESULT_VARIABLE exit_code OUTPUT_VARIABLE output)
    message(STATUS "${output}")
    get_filename_component(name ${program} NAME)
    if(NOT exit_code EQUAL 0)
        message(FATAL_ERROR "${name} ended with ${exit_code}: the call of that number in "
                            "main.c did not give its documented result and last error")
    endif()
    if(NOT output MATCHES "kadrel consumer: every call gave its documented result")
        message(FATAL_ERROR "${name} exited with 0 but did not say that every call passed: "
                            "it did not run to its end")
    endif()
endfunction()
