# Run at build time by morvane_add_test_groups: lists the tests of one GoogleTest program and
# writes a CTest file with one entry per group of at most GROUP_SIZE tests of one suite.
#   -D TEST_EXECUTABLE=<program> -D CTEST_FILE=<output> -D GROUP_SIZE=<n>
#   -D WORKING_DIR=<folder> -D TEST_ENVIRONMENT=<NAME=value> -D TEST_TIMEOUT=<seconds>
# A test program starts in a fraction of a second, but under the sanitizers start-up and the leak
# check at exit take longer than most of the tests themselves: a program per suite instead of a
# program per test runs the same tests in a third of the processes.
# An entry is skipped when its program ends with 77, which the tests' main returns only when every
# test it ran skipped and none failed (tests/support/TestMain.cpp); what the program prints decides
# nothing, since a run whose only test failed prints the same totals as one whose only test skipped.

execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIR}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listingErrors
    RESULT_VARIABLE listingResult
    TIMEOUT 120)
if(NOT listingResult EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${listingResult}):\n${listing}\n${listingErrors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites)
set(current)
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(current "${CMAKE_MATCH_1}")
        if(current MATCHES "^DISABLED_|/DISABLED_")
            set(current)
        else()
            list(APPEND suites "${current}")
            set(tests_${current})
        endif()
    elseif(current AND line MATCHES "^  ([^ ]+)")
        set(test "${CMAKE_MATCH_1}")
        if(NOT test MATCHES "^DISABLED_")
            list(APPEND tests_${current} "${test}")
        endif()
    endif()
endforeach()

set(script "# Generated from ${TEST_EXECUTABLE} --gtest_list_tests\n")
foreach(suite IN LISTS suites)
    list(LENGTH tests_${suite} count)
    if(count EQUAL 0)
        continue()
    endif()
    math(EXPR groups "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
    foreach(group RANGE 1 ${groups})
        if(groups EQUAL 1)
            set(name "${suite}")
            set(filter "${suite}.*")
        else()
            set(name "${suite}[${group}]")
            math(EXPR first "(${group} - 1) * ${GROUP_SIZE}")
            list(SUBLIST tests_${suite} ${first} ${GROUP_SIZE} members)
            list(TRANSFORM members PREPEND "${suite}.")
            list(JOIN members ":" filter)
        endif()
        string(APPEND script
            "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
            "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
            " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] TIMEOUT ${TEST_TIMEOUT} SKIP_RETURN_CODE 77)\n")
    endforeach()
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
