# The README's benchmark example runs as written from this build tree: the program it names is built
# here and lists its benchmarks (listing runs none of them).
# cmake -DREADME=<README.md> -DBUILD_DIR=<release tree> -P readme_example.cmake
file(READ "${README}" text)
string(REGEX MATCH "`\\./build/(bench/[A-Za-z0-9_]+)`" example "${text}")
if(NOT example)
    message(FATAL_ERROR "the README names no benchmark program under ./build/bench/")
endif()
set(program "${BUILD_DIR}/${CMAKE_MATCH_1}")
if(NOT EXISTS "${program}")
    message(FATAL_ERROR "the README's example ${CMAKE_MATCH_1} is not built in ${BUILD_DIR}")
endif()
execute_process(COMMAND "${program}" --benchmark_list_tests=true
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR out STREQUAL "")
    message(FATAL_ERROR "${CMAKE_MATCH_1} --benchmark_list_tests exited with ${rc}:\n${out}${err}")
endif()
message(STATUS "${CMAKE_MATCH_1} lists:\n${out}")
