# The image compiler on full projects, side by side with xmllint or pugixml parsing the same files.
add_executable(bench_image ${CMAKE_CURRENT_LIST_DIR}/image_bench.cpp)
target_link_libraries(bench_image PRIVATE tq520_core benchmark::benchmark)
target_include_directories(bench_image PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(bench_image PRIVATE TQ520_CLI="$<TARGET_FILE:tq520>"
                                               TQ520_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The parse alone, as a process linking pugixml and nothing of the program's own.
add_executable(bench_pugixml_parse ${CMAKE_CURRENT_LIST_DIR}/pugixml_parse.cpp)
target_include_directories(bench_pugixml_parse PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(bench_pugixml_parse PRIVATE pugixml::pugixml)
set_target_properties(bench_pugixml_parse PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(bench_image PRIVATE PUGIXML_PARSE="$<TARGET_FILE:bench_pugixml_parse>")
add_dependencies(bench_image tq520 bench_pugixml_parse)
# Benchmarks stay out of the program's folder.
set_target_properties(bench_image PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
