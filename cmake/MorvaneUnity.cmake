# Batched compiles (a "unity" build). Most of a source's compile time goes into parsing the
# framework's and GoogleTest's headers; compiling several of a target's sources as one translation
# unit parses them once per batch instead of once per source.
#
# The batches are generated here rather than with CMake's UNITY_BUILD: CMake's batch files include
# each source by its absolute path, so a clone in another folder would never hit the compiler
# cache. Ours include each source by its path inside the source tree, found through the
# -I<source tree> include folder, which the cache rewrites relative to the clone.
#
# A target's own sources join batches of MORVANE_UNITY_BATCH_SIZE, in the target's order; left out
# are generated sources (outside the source tree) and those with flags, definitions or options of
# their own or marked SKIP_UNITY_BUILD_INCLUSION (set it on a source whose macros or file-local
# names must stay private). File-local helpers of two sources in one batch share a translation
# unit: give them distinct names.

option(MORVANE_UNITY "Compile each target's sources in batches" ON)
set(MORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch in a batched compile (0: one batch per target)")

# Sources compiled on their own: each has a file-local name (or a file-wide using-declaration)
# that another source of its batch also declares or shadows. Renaming the helpers lets a source
# rejoin the batches.
set(MORVANE_UNITY_ALONE
    bench/DormantAlgorithmsBench.cpp
    bench/DormantItemsBench.cpp
    bench/HandTintBench.cpp
    bench/MedianBench.cpp
    bench/PictureCodecBench.cpp
    bench/PictureLoaderBench.cpp
    bench/ResampleBench.cpp
    dormant/items/KwShadingShadows.cpp
    dormant/items/ReliefWarp.cpp
    dormant/tools/addons/BrushMaskToolPanel.cpp
    dormant/tools/addons/BrushPointListAddon.cpp
    dormant/tools/placement/KwLayerFunStuffPlacementTool.cpp
    imaging/brushes/DabStamp.cpp
    imaging/filters/MedianFilter.cpp
    imaging/filters/ResampleMask.cpp
    imaging/filters/UnsharpMask.cpp
    imaging/formats/JpegFormat.cpp
    imaging/formats/JraFormat.cpp
    imaging/pixels/ColourRangeAdjustment.cpp
    imaging/pixels/Compositing.cpp
    imaging/pixels/ImageTransforms.cpp
    layers/WatercolorRender.cpp
    platform/OwnedFolder.cpp
    tests/app/InterfaceVariantsTests.cpp
    tests/document/ProjectFileTests.cpp
    tests/dormant/items/KwLightTests.cpp
    tests/dormant/items/KwPlacementTests.cpp
    tests/dormant/items/KwShadingShadowsTests.cpp
    tests/dormant/items/ReliefWarpTests.cpp
    tests/dormant/panels/colour/KwPalettePanelsTests.cpp
    tests/dormant/panels/widgets/KwLabelSliderProTests.cpp
    tests/dormant/tools/KwPointListLineToolTests.cpp
    tests/imaging/filters/PaintAreaMaskTests.cpp
    tests/imaging/filters/ResampleTests.cpp
    tests/imaging/formats/ImageFormatsTests.cpp
    tests/imaging/formats/PictureLoaderTests.cpp
    tests/imaging/stored/ImagePropertyPayloadTests.cpp
    tests/panels/EffectPanelTests.cpp
    tests/panels/GenericImageListTests.cpp
    tests/panels/PresetCategoryControlTests.cpp
    tests/widgets/KwCallOutBoxTests.cpp)

# Replaces the batchable sources of <target> with batch files. A source's batch follows from its
# place among the target's own sources (MORVANE_UNITY_BATCH_SIZE to a batch), counting those that
# compile alone, so that leaving one out moves no other source to another batch.
function(morvane_unity_target target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(sourceDir ${target} SOURCE_DIR)
    set(size ${MORVANE_UNITY_BATCH_SIZE})
    if(size LESS_EQUAL 0)
        list(LENGTH sources size)
    endif()
    set(kept)
    set(batches)
    set(position 0)
    foreach(source IN LISTS sources)
        set(path "${source}")
        if(NOT IS_ABSOLUTE "${path}")
            set(path "${sourceDir}/${path}")
        endif()
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
        string(FIND "${path}" "${PROJECT_BINARY_DIR}/" inBuild)
        if(NOT path MATCHES "\\.(cpp|cc|cxx)$" OR relative MATCHES "^\\.\\./" OR inBuild EQUAL 0)
            list(APPEND kept "${source}")
            continue()
        endif()
        math(EXPR batch "${position} / ${size}")
        math(EXPR position "${position} + 1")
        set(alone OFF)
        if(relative IN_LIST MORVANE_UNITY_ALONE)
            set(alone ON)
        endif()
        foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_FLAGS
                         COMPILE_DEFINITIONS INCLUDE_DIRECTORIES)
            get_source_file_property(value "${source}" TARGET_DIRECTORY ${target} ${property})
            if(value)
                set(alone ON)
            endif()
        endforeach()
        if(alone)
            list(APPEND kept "${source}")
            continue()
        endif()
        if(NOT batch IN_LIST batches)
            list(APPEND batches ${batch})
            set(members_${batch})
        endif()
        list(APPEND members_${batch} "${relative}")
    endforeach()
    foreach(batch IN LISTS batches)
        list(LENGTH members_${batch} count)
        if(count EQUAL 1)
            list(APPEND kept "${PROJECT_SOURCE_DIR}/${members_${batch}}")
            continue()
        endif()
        set(content "// Generated by the build: one compile of several sources.\n")
        foreach(relative IN LISTS members_${batch})
            string(APPEND content "#include \"${relative}\"\n")
        endforeach()
        set(file "${PROJECT_BINARY_DIR}/unity/${target}_${batch}.cpp")
        file(CONFIGURE OUTPUT "${file}" CONTENT "${content}")
        list(APPEND kept "${file}")
        # GCC takes a source included into a batch for a header and warns of every test fixture
        # in an anonymous namespace; within a batch that namespace is the batch's own.
        get_target_property(testCode ${target} MORVANE_TEST_CODE)
        if(testCode OR target STREQUAL "morvane_bench")
            set_source_files_properties("${file}" TARGET_DIRECTORY ${target} PROPERTIES
                COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
        endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()

# Batches the sources of every compiled target of the project except the framework's libraries and
# the precompiled headers' owners. Called once at the end of the top-level CMakeLists.txt, when
# every target has all its sources.
function(morvane_unity_all)
    if(NOT MORVANE_UNITY)
        return()
    endif()
    morvane_compiled_targets(targets)
    foreach(target IN LISTS targets)
        morvane_unity_target(${target})
    endforeach()
endfunction()
