# The image compiler on a maximal project, side by side with xmllint parsing the same files.
add_executable(bench_image ${CMAKE_CURRENT_LIST_DIR}/image_bench.cpp)
target_link_libraries(bench_image PRIVATE tq520_core benchmark::benchmark)
# Benchmarks stay out of the program's folder.
set_target_properties(bench_image PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
