# kadrel_run_consumer(<program> <wine64>)
# Runs a build of consumer/main.c under Wine and fails the running script
# unless it exits with 0, which it does when every call gave its documented
# result and last error.
function(kadrel_run_consumer program wine)
    execute_process(COMMAND ${wine} ${program} RESULT_VARIABLE exit_code)
    if(NOT exit_code EQUAL 0)
        get_filename_component(name ${program} NAME)
        message(FATAL_ERROR "${name} ended with ${exit_code}: the call of that number in "
                            "main.c did not give its documented result and last error")
    endif()
endfunction()
