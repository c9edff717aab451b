# The data map of a maximal project: footprints, segments and findings from loaded records.
add_executable(bench_flow ${CMAKE_CURRENT_LIST_DIR}/flow_bench.cpp)
target_link_libraries(bench_flow PRIVATE tq520_core benchmark::benchmark)
set_target_properties(bench_flow PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
if(TQ520_BUILD_GUI)
  # Opening the Data Map window on the same project, offscreen.
  add_executable(bench_map_gui ${CMAKE_CURRENT_LIST_DIR}/map_gui_bench.cpp)
  target_link_libraries(bench_map_gui PRIVATE tq520_gui benchmark::benchmark)
  set_target_properties(bench_map_gui PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
