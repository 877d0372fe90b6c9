# The program's headless run (--headless): a fresh data folder starts a new game and saves it; a
# run a minute later (the UTC clock moved on by the option) opens that save and catches up the minute.
# cmake -DPROGRAM=<varnholt> -DDATA_DIR=<folder> -P headless_run.cmake
file(REMOVE_RECURSE "${DATA_DIR}")

execute_process(COMMAND "${PROGRAM}" --headless --data-dir "${DATA_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "first run:\n${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the first run exited with ${rc}")
endif()
foreach(expected "new game started" "built a Miner" "production: [0-9]+\\.[0-9][0-9] credits/s" "saved to")
    if(NOT out MATCHES "${expected}")
        message(FATAL_ERROR "the first run did not report \"${expected}\"")
    endif()
endforeach()
if(NOT EXISTS "${DATA_DIR}/save.json")
    message(FATAL_ERROR "the first run left no save file")
endif()

execute_process(COMMAND "${PROGRAM}" --headless --data-dir "${DATA_DIR}" --clock-offset 60
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "second run:\n${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the second run exited with ${rc}")
endif()
if(NOT out MATCHES "save opened")
    message(FATAL_ERROR "the second run did not open the save")
endif()
# About a minute away (plus the time between the runs), caught up in one-second steps.
if(NOT out MATCHES "caught up (6[0-9]|7[0-9])\\.[0-9] s away in [0-9]+ steps of 1 s [^\n]*: earned ([0-9.]+)")
    message(FATAL_ERROR "the second run did not report the minute away")
endif()
if(CMAKE_MATCH_2 EQUAL 0)
    message(FATAL_ERROR "the minute away earned nothing")
endif()
