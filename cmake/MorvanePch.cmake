# Precompiled framework headers. Every one of our sources includes JUCE's module headers, and
# parsing them costs most of its compile; a precompiled header parses them once per build tree.
# There are four, by what a target links and whether it is test code (morvane_test_code):
#   morvane_pch_base        the non-GUI modules (targets linking morvane_juce_base only)
#   morvane_pch_gui         every module (targets linking morvane_juce_gui)
#   morvane_pch_base_tests  the non-GUI modules and GoogleTest, for test code
#   morvane_pch_gui_tests   every module and GoogleTest, for test code
# Each is built once by a small object library of that name, and every target of its kind reuses
# it (REUSE_FROM); the flags must match, and all our targets share them (GCC checks:
# -Winvalid-pch). Only headers from outside the source tree go in. Sources never include the
# precompiled header: each still includes what it uses.

set(MORVANE_PCH_BASE_HEADERS
    <juce_core/juce_core.h> <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h> <juce_graphics/juce_graphics.h>)
set(MORVANE_PCH_GUI_HEADERS
    ${MORVANE_PCH_BASE_HEADERS} <juce_gui_basics/juce_gui_basics.h> <juce_gui_extra/juce_gui_extra.h>)
set(MORVANE_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# With clang, sources name the header by the driver's -include (the driver finds <header>.pch
# beside it) instead of -Xclang options, whose paths the compiler cache cannot make relative.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER>)
endif()

# Whether <target> links the framework and its GUI side, directly or through other targets: sets
# <prefix>_JUCE and <prefix>_GUI in the caller.
function(morvane_link_closure target prefix)
    set(pending ${target})
    set(seen)
    set(juce OFF)
    set(gui OFF)
    while(pending)
        list(POP_FRONT pending item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item IN_LIST seen OR item MATCHES "^\\$<" OR NOT TARGET "${item}")
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            set(item ${aliased})
        endif()
        if(item STREQUAL "morvane_juce_gui")
            set(gui ON)
            set(juce ON)
        elseif(item STREQUAL "morvane_juce_base")
            set(juce ON)
        endif()
        get_target_property(imported ${item} IMPORTED)
        if(imported)
            continue()
        endif()
        get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
        if(links)
            list(APPEND pending ${links})
        endif()
        get_target_property(type ${item} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${item} LINK_LIBRARIES)
            if(links)
                list(APPEND pending ${links})
            endif()
        endif()
    endwhile()
    set(${prefix}_JUCE ${juce} PARENT_SCOPE)
    set(${prefix}_GUI ${gui} PARENT_SCOPE)
endfunction()

# The object library that builds the precompiled header of one kind (base, gui, base_tests,
# gui_tests) from an empty source of its own.
function(morvane_pch_owner kind)
    set(owner morvane_pch_${kind})
    if(TARGET ${owner})
        return()
    endif()
    set(source "${PROJECT_BINARY_DIR}/pch/${kind}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "")
    add_library(${owner} OBJECT "${source}")
    if(kind MATCHES "^gui")
        target_link_libraries(${owner} PRIVATE morvane_juce_gui)
        set(headers ${MORVANE_PCH_GUI_HEADERS})
    else()
        target_link_libraries(${owner} PRIVATE morvane_juce_base)
        set(headers ${MORVANE_PCH_BASE_HEADERS})
    endif()
    if(kind MATCHES "_tests$")
        target_link_libraries(${owner} PRIVATE GTest::gtest GTest::gmock)
        morvane_test_code(${owner})
        list(APPEND headers ${MORVANE_PCH_TEST_HEADERS})
    endif()
    morvane_warning_options(${owner})
    target_precompile_headers(${owner} PRIVATE ${headers})
    # Clang records the headers' times in the header it writes unless told not to; the compiler
    # cache needs it not to.
    target_compile_options(${owner} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Xclang -fno-pch-timestamp>)
    if(MORVANE_CCACHE_LAUNCHER)
        set_target_properties(${owner} PROPERTIES CXX_COMPILER_LAUNCHER
            "sh;${PROJECT_SOURCE_DIR}/cmake/pch-compile.sh;${PROJECT_SOURCE_DIR};${MORVANE_CCACHE_LAUNCHER}")
    endif()
endfunction()

function(morvane_collect_targets directory outVar)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirectories)
        morvane_collect_targets("${sub}" subTargets)
        list(APPEND targets ${subTargets})
    endforeach()
    set(${outVar} ${targets} PARENT_SCOPE)
endfunction()

# The project's compiled targets (programs and libraries), without the framework's libraries and
# the precompiled headers' owners.
function(morvane_compiled_targets outVar)
    morvane_collect_targets("${PROJECT_SOURCE_DIR}" all)
    set(compiled)
    foreach(target IN LISTS all)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
           AND NOT target MATCHES "^morvane_(juce_.*|pch_.*)$")
            list(APPEND compiled ${target})
        endif()
    endforeach()
    set(${outVar} ${compiled} PARENT_SCOPE)
endfunction()

# Gives every compiled target of the project that uses the framework the precompiled header of its
# kind. Called once at the end of the top-level CMakeLists.txt, when every target and link exists.
function(morvane_precompile_all)
    if(NOT MORVANE_PCH)
        return()
    endif()
    morvane_compiled_targets(targets)
    foreach(target IN LISTS targets)
        morvane_link_closure(${target} uses)
        if(NOT uses_JUCE)
            continue()
        endif()
        if(uses_GUI)
            set(kind gui)
        else()
            set(kind base)
        endif()
        get_target_property(testCode ${target} MORVANE_TEST_CODE)
        if(testCode)
            string(APPEND kind _tests)
        endif()
        morvane_pch_owner(${kind})
        target_precompile_headers(${target} REUSE_FROM morvane_pch_${kind})
    endforeach()
endfunction()
