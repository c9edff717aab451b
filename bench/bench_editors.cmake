# The table editors opened from the main window's steps 3 and 4 (offscreen Qt): click to
# first painted cell, on the example project and on the maximal one.
if(TQ520_BUILD_GUI)
  add_executable(bench_editor_open ${CMAKE_CURRENT_LIST_DIR}/editor_open_bench.cpp)
  target_link_libraries(bench_editor_open PRIVATE tq520_gui benchmark::benchmark)
  target_compile_definitions(bench_editor_open PRIVATE
    TQ520_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
  set_target_properties(bench_editor_open PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
# Their memory: the undo history of 200 device deletes, and the window program's peak with
# both editors opened on the maximal project.
if(TQ520_BUILD_GUI)
  add_executable(bench_editor_memory ${CMAKE_CURRENT_LIST_DIR}/editor_memory_bench.cpp)
  target_link_libraries(bench_editor_memory PRIVATE tq520_gui benchmark::benchmark)
  set_target_properties(bench_editor_memory PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
