# Runs one test's command and judges how it ended. The test passes only when
# the command exited with 0 within TIME_LIMIT seconds, printed a line that
# matches CLOSING_LINE, and printed none of the failure lines below. Under
# Wine neither the exit code nor the output is enough alone: a program that
# crashes after GoogleTest's summary can exit with 0, and one that calls
# abort or ExitProcess(3) there has printed every line of a pass.
#   cmake -DCLOSING_LINE=<regex> -DTIME_LIMIT=<seconds> -P Judge.cmake -- <command> [<argument>...]
# The command runs as it is given: kadrel_add_test puts the emulator, if the
# tree has one, in front of a Windows program. Its output is shown whole once
# it has ended, and then the verdict in one line: "verdict: passed" with the
# closing line, or "verdict: failed for N reasons:" and each of them (the exit
# code or the time limit, the first failure line, the missing closing line).
# At TIME_LIMIT the judge stops the command itself, so that what a program
# that hangs printed is shown too; CTest's own limit, a little later, is for
# a judge that could not.
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/TestScript.cmake)

# What a failure prints, wherever it comes: a failed GoogleTest test; the
# first line of Wine's report of an unhandled exception ("wine: Unhandled page
# fault on ...") and its debugger's ("Unhandled exception: page fault ...");
# Wine's report of an exception it could not even deliver, a stack overflow
# with no stack left for the handlers ("0024:err:virtual:virtual_setup_exception
# stack overflow ..."), after which the program ends with 0 or 1 and prints
# nothing else (that function's errors alone: the channel's others, such as
# virtual_alloc_first_teb when Wine could not start a child that the harness
# then starts again, are no failure of the test); and, in the tree with
# KADREL_WINE_HEAP_CHECKS, anything on Wine's heap channel ("0024:warn:heap:...", "err:heap:..."). Wine prints on
# the channels that cmake/WineTests.cmake turns on (WINEDEBUG) only; Windows
# prints none of Wine's.
set(failure_lines "\\[  FAILED  \\]" "wine: Unhandled " "Unhandled exception: "
    "err:virtual:virtual_setup_exception" "(err|warn|fixme):heap:")

if(NOT DEFINED CLOSING_LINE OR NOT TIME_LIMIT)
    message(FATAL_ERROR "usage: cmake -DCLOSING_LINE=<regex> -DTIME_LIMIT=<seconds> -P Judge.cmake "
                        "-- <command> [<argument>...]")
endif()
kadrel_script_command(command)

# Now and then Wine cannot start a process at all: it fails to map the page
# that every process shares at a fixed address, and ends the process with 1
# before any of the program's code has run
# ("0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared
# user data: c0000018"; twice in about a dozen runs of the clang tree's tests
# on a loaded machine). Such a run says nothing of the test, so the judge
# starts the program again, three starts in all, and says so. Only a run
# that printed nothing but Wine's own lines, that function's among them,
# counts as one that never started: a program that printed a line of its own
# ran, and is judged. The program sees the start's number in
# KADREL_JUDGE_ATTEMPT (which the verdict probes use to fail to start).
set(starts 3)
foreach(start RANGE 1 ${starts})
    set(ENV{KADREL_JUDGE_ATTEMPT} ${start})
    kadrel_run_command("${command}" result output TIMEOUT ${TIME_LIMIT})
    if(result STREQUAL "0" OR NOT output MATCHES "err:virtual:virtual_alloc_first_teb")
        break()
    endif()
    string(REGEX REPLACE "[0-9a-f]*:?(err|warn|fixme|trace):[a-z0-9_]+:[^\n]*" "" own "${output}")
    string(REGEX REPLACE "wine: [^\n]*" "" own "${own}")
    string(STRIP "${own}" own)
    if(NOT own STREQUAL "" OR start EQUAL starts)
        break()
    endif()
    message("judge: Wine could not start the program (start ${start} of ${starts}): starting it again")
endforeach()

set(reasons "")
set(count 0)
function(kadrel_reason text)
    set(reasons "${reasons}; ${text}" PARENT_SCOPE)
    math(EXPR count "${count} + 1")
    set(count ${count} PARENT_SCOPE)
endfunction()

if(result STREQUAL "Process terminated due to timeout")
    kadrel_reason("did not end within ${TIME_LIMIT} s")
elseif(result MATCHES "^-?[0-9]+$")
    if(NOT result EQUAL 0)
        kadrel_reason("exit code ${result}, not 0")
    endif()
else()
    kadrel_reason("ended with \"${result}\"") # killed, or could not start
endif()

list(JOIN failure_lines "|" failure)
if(output MATCHES "${failure}")
    string(REGEX MATCH "[^\n]*(${failure})[^\n]*" line "${output}")
    string(STRIP "${line}" line)
    kadrel_reason("failure line \"${line}\"")
endif()

string(REGEX MATCH "${CLOSING_LINE}" closing "${output}")
if(closing STREQUAL "")
    kadrel_reason("no closing line \"${CLOSING_LINE}\"")
endif()

# CMake prints an error's text wrapped, with runs of spaces folded, unless it
# starts with a space: then it is printed as it is, in one line.
if(count EQUAL 0)
    message("verdict: passed: exit code 0, closing line \"${closing}\", no failure line")
elseif(count EQUAL 1)
    string(SUBSTRING "${reasons}" 2 -1 reasons)
    message(FATAL_ERROR " verdict: failed for 1 reason: ${reasons}")
else()
    string(SUBSTRING "${reasons}" 2 -1 reasons)
    message(FATAL_ERROR " verdict: failed for ${count} reasons: ${reasons}")
endif()
