# cmake --install: the program in bin/, the asset pack in share/morvane/ (where the program looks
# for it, ../share/morvane beside its bin folder), and a desktop entry with the program's icon in
# the XDG data folders, so a desktop finds it under any prefix.
include(GNUInstallDirs)

if(TARGET morvane)
    install(TARGETS morvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES "${PROJECT_BINARY_DIR}/Morvane.bin" DESTINATION ${CMAKE_INSTALL_DATADIR}/morvane)
install(FILES "${PROJECT_SOURCE_DIR}/assets/desktop/morvane.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

if(MORVANE_ICON_FILE)
    install(FILES "${MORVANE_ICON_FILE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
            RENAME morvane.png)
endif()
