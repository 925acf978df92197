# cmake -DPROGRAMS=<file> -P SuiteNames.cmake
# Fails when a test suite's name is used by more than one test program, so
# that a name in CTest's output, a --gtest_filter or a failure report always
# points to one program. <file> holds a line for each GoogleTest program of
# the tree: its name, "=", and its sources, separated by "|". A suite is
# named where its tests are declared (TEST, TEST_F, TEST_P, TYPED_TEST,
# TYPED_TEST_P); one program may declare a suite in several of its sources.
file(STRINGS ${PROGRAMS} lines)
set(suites "")
set(failures "")
foreach(line IN LISTS lines)
    string(FIND "${line}" "=" split)
    string(SUBSTRING "${line}" 0 ${split} program)
    math(EXPR start "${split} + 1")
    string(SUBSTRING "${line}" ${start} -1 sources)
    string(REPLACE "|" ";" sources "${sources}")
    set(own "")
    foreach(source IN LISTS sources)
        file(STRINGS ${source} declarations
             REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*,")
        foreach(declaration IN LISTS declarations)
            string(REGEX REPLACE "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*([A-Za-z0-9_]+).*" "\\1" suite
                   "${declaration}")
            list(APPEND own ${suite})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES own)
    foreach(suite IN LISTS own)
        if(DEFINED owner_${suite})
            list(APPEND failures "suite ${suite} is in ${owner_${suite}} and in ${program}")
        else()
            set(owner_${suite} ${program})
            list(APPEND suites ${suite})
        endif()
    endforeach()
endforeach()
list(LENGTH lines programs)
list(LENGTH suites count)
if(failures)
    list(JOIN failures "\n  " shown)
    message(FATAL_ERROR "a suite name belongs to one test program:\n  ${shown}")
endif()
if(count EQUAL 0)
    message(FATAL_ERROR "no test suite found in ${programs} programs: the check is broken")
endif()
message(STATUS "${count} suites in ${programs} programs, each in one")
