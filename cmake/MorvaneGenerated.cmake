# morvane_cached_command(OUTPUT <files...> COMMAND <args...> [INPUTS <files...>]
#                        [PROGRAMS <files...>] [DEPENDS <files or targets...>] [COMMENT <text>])
# A custom command whose outputs are kept in the generated-files cache (cmake/CachedOutput.cmake):
# the key is the command and the content of INPUTS (every data file the outputs are made from)
# and PROGRAMS (the programs that make them, with their shared libraries). A fresh clone of a
# commit this machine built before copies the outputs instead of making them again. COMMAND's
# first word is not looked up as a target: name programs with $<TARGET_FILE:...>, and list them
# in PROGRAMS and DEPENDS.
function(morvane_cached_command)
    cmake_parse_arguments(ARG "" "COMMENT" "OUTPUT;INPUTS;PROGRAMS;COMMAND;DEPENDS" ${ARGN})
    foreach(name OUTPUT INPUTS PROGRAMS COMMAND)
        string(JOIN "|" joined_${name} ${ARG_${name}})
    endforeach()
    add_custom_command(OUTPUT ${ARG_OUTPUT}
        COMMAND ${CMAKE_COMMAND} "-DSOURCE=${PROJECT_SOURCE_DIR}" "-DBUILD=${PROJECT_BINARY_DIR}"
                "-DOUTPUTS=${joined_OUTPUT}" "-DINPUTS=${joined_INPUTS}" "-DPROGRAMS=${joined_PROGRAMS}"
                "-DCOMMAND=${joined_COMMAND}" -P "${PROJECT_SOURCE_DIR}/cmake/CachedOutput.cmake"
        DEPENDS ${ARG_DEPENDS} "${PROJECT_SOURCE_DIR}/cmake/CachedOutput.cmake"
        COMMENT "${ARG_COMMENT}"
        VERBATIM)
endfunction()
