# Bulk editing: a 1000-row spreadsheet paste into the device table through the shared grid
# model (offscreen Qt), and the CSV import of 1000 devices with its checks.
add_executable(bench_bulk_core ${CMAKE_CURRENT_LIST_DIR}/bulk_bench.cpp)
target_link_libraries(bench_bulk_core PRIVATE tq520_core benchmark::benchmark)
set_target_properties(bench_bulk_core PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
if(TQ520_BUILD_GUI)
  add_executable(bench_bulk_gui ${CMAKE_CURRENT_LIST_DIR}/bulk_gui_bench.cpp)
  target_link_libraries(bench_bulk_gui PRIVATE tq520_gui benchmark::benchmark)
  set_target_properties(bench_bulk_gui PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
