# The LoRaWAN dialog with a maximal file (offscreen Qt): showing, switching devices,
# filling the device table; and the file's load, check and save without the window.
if(TARGET tq520_gui)
  add_executable(bench_lorawan ${CMAKE_CURRENT_LIST_DIR}/lorawan_bench.cpp)
  target_link_libraries(bench_lorawan PRIVATE tq520_gui benchmark::benchmark)
  set_target_properties(bench_lorawan PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
