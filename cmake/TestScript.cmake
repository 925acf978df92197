# What the scripts that run a test's command share (Judge.cmake,
# ExpectFailure.cmake), each run as
#   cmake -D<NAME>=<value>... -P <script> -- <command> [<argument>...]

# kadrel_script_command(<variable>)
# Sets <variable> to the command given after "--", one element per argument
# (a ";" in an argument escaped, so that it stays in one). CMake would join
# arguments across an unbalanced "[" or "]" in a list: such a command is
# refused.
function(kadrel_script_command variable)
    set(command "")
    set(count 0)
    set(after_dashes FALSE)
    math(EXPR last "${CMAKE_ARGC} - 1")
    foreach(index RANGE ${last})
        set(argument "${CMAKE_ARGV${index}}")
        if(after_dashes)
            string(REPLACE ";" "\\;" argument "${argument}")
            list(APPEND command "${argument}")
            math(EXPR count "${count} + 1")
        elseif(argument STREQUAL "--")
            set(after_dashes TRUE)
        endif()
    endforeach()
    list(LENGTH command length)
    if(count EQUAL 0)
        message(FATAL_ERROR "no command after --: cmake -D<NAME>=<value>... -P <script> -- <command>")
    elseif(NOT length EQUAL count)
        message(FATAL_ERROR "an argument of the command holds an unbalanced [ or ]: ${command}")
    endif()
    set(${variable} "${command}" PARENT_SCOPE)
endfunction()

# kadrel_run_command(<command list> <result variable> <output variable> [TIMEOUT <seconds>])
# Runs the command and shows its output whole once it has ended: standard
# output and error as they came, in one.
function(kadrel_run_command command result_variable output_variable)
    cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
    if(ARG_TIMEOUT)
        set(limit TIMEOUT ${ARG_TIMEOUT})
    else()
        set(limit "")
    endif()
    execute_process(COMMAND ${command} ${limit}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "\r?\n$" "" shown "${output}")
    if(NOT shown STREQUAL "")
        message("${shown}")
    endif()
    set(${result_variable} "${result}" PARENT_SCOPE)
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()
