# tq520 diff sent PROJECT on the largest projects, and the steps of a comparison.
add_executable(bench_diff ${CMAKE_CURRENT_LIST_DIR}/diff_bench.cpp)
target_link_libraries(bench_diff PRIVATE tq520_core benchmark::benchmark)
target_include_directories(bench_diff PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(bench_diff PRIVATE TQ520_CLI="$<TARGET_FILE:tq520>"
                                              TQ520_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(bench_diff tq520)
set_target_properties(bench_diff PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
# The "Changes since the last update" window (offscreen Qt): construction to first painted
# line of its tree, for a small change list and for 1000 added devices with their rules.
if(TQ520_BUILD_GUI)
  add_executable(bench_changes_window ${CMAKE_CURRENT_LIST_DIR}/changes_window_bench.cpp)
  target_link_libraries(bench_changes_window PRIVATE tq520_gui benchmark::benchmark)
  set_target_properties(bench_changes_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
