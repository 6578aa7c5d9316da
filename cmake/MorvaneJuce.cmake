# JUCE's modules are compiled once per build tree into two static libraries:
#   morvane_juce_base  juce_core, juce_events, juce_data_structures and juce_graphics: all the
#                      engine, the command-line tools and the fuzz targets need;
#   morvane_juce_gui   juce_gui_basics and juce_gui_extra on top of morvane_juce_base, for the
#                      folders with windows.
# A target that links only morvane_juce_base never compiles or links a GUI module.
set(MORVANE_JUCE_DEFINITIONS
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_XRANDR=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_APPLICATION_NAME_STRING="Morvane"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

# Settings shared by both framework libraries.
function(morvane_juce_library_settings name)
    # JUCE's recommended config flags add -O3 to a Release build; they stay on the JUCE libraries
    # themselves, while our own targets keep the project's -O2.
    target_link_libraries(${name}
        PRIVATE juce::juce_recommended_config_flags
        PUBLIC juce::juce_recommended_warning_flags)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # The framework's own sources are not ours to mend: GCC 12 reports hundreds of lines of
    # -Wdangling-pointer against its listener lists, which would bury our build's progress.
    # Only these two libraries are silenced; our own targets keep -Wall -Wextra (and -Werror).
    target_compile_options(${name} PRIVATE -w)
    # JUCE hands null pointers with a size of 0 to memcmp and memcpy (empty memory blocks);
    # harmless, but UBSan's nonnull check would stop every test that compares empty blocks.
    if(MORVANE_SANITIZE OR MORVANE_FUZZ)
        target_compile_options(${name} PRIVATE -fno-sanitize=nonnull-attribute)
    endif()
    # The undefined-behaviour checks watch our code; the framework keeps AddressSanitizer, which
    # still catches what our calls make it read or write amiss. Its largest source compiles in
    # 84 seconds instead of 137.
    if(MORVANE_SANITIZE)
        target_compile_options(${name} PRIVATE -fno-sanitize=undefined,float-cast-overflow)
    endif()
    # The fuzz targets need coverage of our code, not of the framework's: without the fuzzer's
    # instrumentation the framework compiles exactly as in the sanitizer build, whose objects the
    # compiler cache then hands to the fuzz build.
    get_target_property(options ${name} COMPILE_OPTIONS)
    if(options)
        list(REMOVE_ITEM options -fsanitize=fuzzer-no-link)
        set_target_properties(${name} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
endfunction()

# The non-GUI modules: linked privately so that their sources compile here, with their include
# folders and definitions handed on to every user.
add_library(morvane_juce_base STATIC)
target_link_libraries(morvane_juce_base
    PRIVATE juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
    PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(morvane_juce_base PUBLIC ${MORVANE_JUCE_DEFINITIONS})
target_include_directories(morvane_juce_base INTERFACE $<TARGET_PROPERTY:morvane_juce_base,INCLUDE_DIRECTORIES>)
target_compile_definitions(morvane_juce_base INTERFACE $<TARGET_PROPERTY:morvane_juce_base,COMPILE_DEFINITIONS>)
morvane_juce_library_settings(morvane_juce_base)

# The GUI modules: only their own sources and definitions, since linking JUCE's module targets
# would compile the modules they depend on a second time.
add_library(morvane_juce_gui STATIC)
foreach(module juce_gui_basics juce_gui_extra)
    get_target_property(moduleSources ${module} INTERFACE_SOURCES)
    target_sources(morvane_juce_gui PRIVATE ${moduleSources})
    target_compile_definitions(morvane_juce_gui PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
target_link_libraries(morvane_juce_gui PUBLIC morvane_juce_base)
morvane_juce_library_settings(morvane_juce_gui)
