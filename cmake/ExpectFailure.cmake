# Runs a command that must fail, and passes only when it failed for the
# reason given: it exited with other than 0, and its last line (the verdict of
# a test's judge, or the error that ended a check) matches REASON. It proves a
# rule on a probe that breaks it: should the rule be lost, or the probe fail
# for another reason, this fails. The command's output is shown whole.
#   cmake -DREASON=<regex> -P ExpectFailure.cmake -- <command> [<argument>...]
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/TestScript.cmake)

if(NOT DEFINED REASON)
    message(FATAL_ERROR "usage: cmake -DREASON=<regex> -P ExpectFailure.cmake -- <command> [<argument>...]")
endif()
kadrel_script_command(command)
kadrel_run_command("${command}" result output)

string(STRIP "${output}" output)
string(FIND "${output}" "\n" end REVERSE)
math(EXPR start "${end} + 1")
string(SUBSTRING "${output}" ${start} -1 last_line)
string(STRIP "${last_line}" last_line)
# Printed as it is, in one line: see Judge.cmake.
if(result STREQUAL "0")
    message(FATAL_ERROR " expected to fail for \"${REASON}\", but it passed")
elseif(NOT last_line MATCHES "${REASON}")
    message(FATAL_ERROR " expected to fail for \"${REASON}\", but it failed for another reason")
endif()
message("failed as it must: ${last_line}")
