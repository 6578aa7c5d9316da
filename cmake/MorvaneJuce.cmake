# JUCE's modules are compiled once per build tree into one static library, morvane_juce.
# Folders without windows (imaging, layers) include only the non-GUI module headers;
# morvane_juce_base and morvane_juce_gui name the same library so that each folder states
# which side of JUCE it uses.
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

function(morvane_juce_library name)
    add_library(${name} STATIC)
    # JUCE's recommended config flags add -O3 to a Release build; they stay on the JUCE library
    # itself, while our own targets keep the project's -O2.
    target_link_libraries(${name}
        PRIVATE ${ARGN} juce::juce_recommended_config_flags
        PUBLIC juce::juce_recommended_warning_flags
               PNG::PNG JPEG::JPEG ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})
    target_compile_definitions(${name} PUBLIC ${MORVANE_JUCE_DEFINITIONS})
    target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # JUCE hands null pointers with a size of 0 to memcmp and memcpy (empty memory blocks);
    # harmless, but UBSan's nonnull check would stop every test that compares empty blocks.
    if(MORVANE_SANITIZE OR MORVANE_FUZZ)
        target_compile_options(${name} PRIVATE -fno-sanitize=nonnull-attribute)
    endif()
endfunction()

morvane_juce_library(morvane_juce
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
    juce::juce_gui_basics juce::juce_gui_extra)
add_library(morvane_juce_base ALIAS morvane_juce)
add_library(morvane_juce_gui ALIAS morvane_juce)
