# The game itself from a fresh data folder on the null back-end: the splash scene, the main scene
# and the first screen, then the quit that the end of the frames delivers (the save on the pause).
# The consent is already given, as a player who accepted it before would have it.
# cmake -DPROGRAM=<varnholt> -DDATA_DIR=<folder> -P game_start.cmake
file(REMOVE_RECURSE "${DATA_DIR}")
file(MAKE_DIRECTORY "${DATA_DIR}")
file(WRITE "${DATA_DIR}/settings.json" "{\"GDPR_ACCEPT_VERSION\": \"0.1.0\"}\n")

execute_process(COMMAND "${PROGRAM}" --backend null --frames 600 --data-dir "${DATA_DIR}" --verbose
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "run:\n${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the run exited with ${rc}")
endif()
set(all "${out}${err}")
foreach(expected "scene splash loaded" "init core" "load main scene" "scene Main loaded" "Game._initMain"
                 "State Enter MapState" "game_pause" "application quit" "600 frames, scene Main")
    string(FIND "${all}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the run did not report \"${expected}\"")
    endif()
endforeach()
if(all MATCHES "\\[error\\]")
    message(FATAL_ERROR "the run wrote error lines")
endif()
if(NOT EXISTS "${DATA_DIR}/save.json")
    message(FATAL_ERROR "the run left no save file")
endif()
file(READ "${DATA_DIR}/settings.json" settings)
foreach(expected "\"FIRST_LAUNCH\": 0" "\"VIDEO_WATCHED3\": 1" "\"GDPR_ACCEPT_VERSION\": \"0.1.0\"" "INSTALL_DATETIME2")
    string(FIND "${settings}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the settings file lacks ${expected}:\n${settings}")
    endif()
endforeach()
