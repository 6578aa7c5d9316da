# morvane_warning_options(<target>)
# Our own warning flags for one of our targets (never the framework's): -Wall -Wextra, and with
# MORVANE_WERROR every warning is an error.
function(morvane_warning_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(MORVANE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# The test programs' own code (the tests and their support library). In the sanitizer builds the
# sanitizers check the libraries under test, built as the sanitizers advise (-O1); the tests'
# large bodies compile in half the time unoptimised and cost little to run. In a Release build the
# libraries and programs keep -O2 and the tests' bodies take -O1, which compiles them in two
# thirds of the time.
if(MORVANE_SANITIZE OR MORVANE_TSAN)
    set(MORVANE_TEST_CODE_OPTIONS -O0)
else()
    set(MORVANE_TEST_CODE_OPTIONS $<$<CONFIG:Release>:-O1>)
endif()

# morvane_test_code(<target>)
# Marks <target> as test code: it compiles with MORVANE_TEST_CODE_OPTIONS and shares the tests'
# precompiled header (GoogleTest included).
function(morvane_test_code target)
    target_compile_options(${target} PRIVATE ${MORVANE_TEST_CODE_OPTIONS})
    set_target_properties(${target} PROPERTIES MORVANE_TEST_CODE ON)
endfunction()

# morvane_add_library(<folder> [RECURSE] DEPENDS <targets...>)
# Builds every .cpp directly in <folder> (with RECURSE, also in its subfolders) into the static
# library morvane_<folder with / as _>.
# Folders are listed by glob so that adding a class never means editing a build file.
function(morvane_add_library folder)
    cmake_parse_arguments(ARG "RECURSE" "" "DEPENDS" ${ARGN})
    string(REPLACE "/" "_" name "${folder}")
    set(target morvane_${name})
    set(globMode GLOB)
    if(ARG_RECURSE)
        set(globMode GLOB_RECURSE)
    endif()
    file(${globMode} sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    file(${globMode} headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    set(deps)
    foreach(dep IN LISTS ARG_DEPENDS)
        string(REPLACE "/" "_" depName "${dep}")
        if(TARGET morvane_${depName})
            list(APPEND deps morvane_${depName})
        else()
            list(APPEND deps ${dep})
        endif()
    endforeach()
    if(sources)
        add_library(${target} STATIC ${sources} ${headers})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${deps})
        morvane_warning_options(${target})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${deps})
    endif()
    add_library(morvane::${name} ALIAS ${target})
endfunction()

# morvane_add_tests(<folder> [RECURSE] LIBS <targets...>)
# One GoogleTest executable per source folder from tests/<folder>/*.cpp (with RECURSE, also its
# subfolders), registered with CTest.
function(morvane_add_tests folder)
    cmake_parse_arguments(ARG "XVFB;RECURSE" "" "LIBS" ${ARGN})
    string(REPLACE "/" "_" name "${folder}")
    set(globMode GLOB)
    if(ARG_RECURSE)
        set(globMode GLOB_RECURSE)
    endif()
    file(${globMode} sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    set(target ${name}_tests)
    add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} morvane_test_support GTest::gtest GTest::gmock)
    morvane_test_code(${target})
    morvane_warning_options(${target})
    # A test program is started hundreds of times: linked at a fixed address it skips relocating
    # its half a million pointers at each start (the shipped program stays position-independent).
    target_link_options(${target} PRIVATE -no-pie)
    morvane_add_test_groups(${target})
endfunction()

# morvane_add_test_groups(<target>)
# Registers the GoogleTest program <target> with CTest as one entry per suite (a suite of more
# than MORVANE_TEST_GROUP_SIZE tests as several), listed when the program is built. Each entry
# runs in the build folder with the asset pack of the build. A suite whose tests all skip is
# reported as skipped.
set(MORVANE_TEST_GROUP_SIZE 8)
function(morvane_add_test_groups target)
    set(ctestFile "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
    set(includeFile "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake")
    add_custom_command(TARGET ${target} POST_BUILD
        BYPRODUCTS "${ctestFile}"
        COMMAND "${CMAKE_COMMAND}"
                -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
                -D "CTEST_FILE=${ctestFile}"
                -D "GROUP_SIZE=${MORVANE_TEST_GROUP_SIZE}"
                -D "WORKING_DIR=${PROJECT_BINARY_DIR}"
                -D "TEST_ENVIRONMENT=MORVANE_ASSET_PACK=${PROJECT_BINARY_DIR}/Morvane.bin"
                -D "TEST_TIMEOUT=600"
                -P "${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake"
        VERBATIM)
    file(WRITE "${includeFile}"
        "if(EXISTS \"${ctestFile}\")\n"
        "  include(\"${ctestFile}\")\n"
        "else()\n"
        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${includeFile}")
endfunction()
