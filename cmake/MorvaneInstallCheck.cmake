# The first rule of `cmake --install`: it checks that every file the install copies exists, and
# stops the install before anything is copied when one is missing, naming it and the command that
# builds it (cmake/MorvaneInstall.cmake adds the copies).
# It is first by construction: install rules run in the order they are added, those of a
# subdirectory where its add_subdirectory() stands (policy CMP0082, new since CMake 3.14, which
# cmake_minimum_required sets), and the top-level CMakeLists.txt includes this file before any
# add_subdirectory() or other install(). The program and the icon are named by generator
# expressions because their targets are made later; what a configuration does not build (no
# program, no interface-picture tool for the icon) is not asked for.
set(installedFiles
    "$<$<TARGET_EXISTS:morvane>:$<TARGET_FILE:morvane>>"
    "${PROJECT_BINARY_DIR}/Morvane.bin"
    "${PROJECT_SOURCE_DIR}/assets/desktop/morvane.desktop"
    "$<$<TARGET_EXISTS:morvane-uipictures>:${PROJECT_BINARY_DIR}/icon/icon_png.png>")
set(quotedFiles "")
foreach(file IN LISTS installedFiles)
    string(APPEND quotedFiles " \"${file}\"")
endforeach()
install(CODE "
    foreach(file IN ITEMS${quotedFiles})
        if(NOT file STREQUAL \"\" AND NOT EXISTS \"\${file}\")
            message(FATAL_ERROR \"morvane: nothing was installed: \${file} is missing; build it first: \"
                                \"cmake --build ${PROJECT_BINARY_DIR} --target morvane\")
        endif()
    endforeach()")
