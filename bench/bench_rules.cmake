# The table editors' speed: the Modbus dialog's load and show, its check and save, and the
# shared grid switching between large tables (offscreen Qt).
if(TQ520_BUILD_GUI)
  add_executable(bench_rules ${CMAKE_CURRENT_LIST_DIR}/rules_bench.cpp)
  target_link_libraries(bench_rules PRIVATE tq520_gui benchmark::benchmark)
  set_target_properties(bench_rules PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
