# The frame tester on the maximal project: 10,000 data frames traced through keys and rules.
add_executable(bench_frames ${CMAKE_CURRENT_LIST_DIR}/frames_bench.cpp)
target_link_libraries(bench_frames PRIVATE tq520_core benchmark::benchmark)
set_target_properties(bench_frames PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
