# cmake --install: the program in bin/, the asset pack in share/morvane/ (where the program looks
# for it, ../share/morvane beside its bin folder), and a desktop entry with the program's icon in
# the XDG data folders, so a desktop finds it under any prefix. Building the program builds
# everything installed; an install that finds something missing installs nothing
# (cmake/MorvaneInstallCheck.cmake, the install's first rule): `cmake --install` right after
# `cmake --build BUILD --target morvane` finds it all.
include(GNUInstallDirs)

if(TARGET morvane)
    add_dependencies(morvane morvane_asset_pack)
    install(TARGETS morvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES "${PROJECT_BINARY_DIR}/Morvane.bin" DESTINATION ${CMAKE_INSTALL_DATADIR}/morvane)
install(FILES "${PROJECT_SOURCE_DIR}/assets/desktop/morvane.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The program's icon is the application icon the interface-picture tool draws.
if(TARGET morvane-uipictures)
    set(iconDir "${PROJECT_BINARY_DIR}/icon")
    morvane_generated_copy("${iconDir}/icon_png.png")
    if(NOT MORVANE_COPIED)
        morvane_cached_command(OUTPUT "${iconDir}/icon_png.png"
            PROGRAMS $<TARGET_FILE:morvane-uipictures>
            COMMAND $<TARGET_FILE:morvane-uipictures> --preview "${iconDir}"
            DEPENDS morvane-uipictures
            COMMENT "Drawing the program's icon")
    endif()
    add_custom_target(morvane_app_icon ALL DEPENDS "${iconDir}/icon_png.png")
    if(TARGET morvane)
        add_dependencies(morvane morvane_app_icon)
    endif()
    install(FILES "${iconDir}/icon_png.png" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps
            RENAME morvane.png)
endif()
