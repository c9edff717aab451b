# What the tests share: running a program without a shell and looking at processes
# (one implementation per operating system, as in the core's platform code), and a
# small child program for the process tests.
add_library(tq520_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/Programs.cpp)
if(WIN32)
  target_sources(tq520_test_support PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ProgramsWindows.cpp)
else()
  target_sources(tq520_test_support PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ProgramsPosix.cpp)
endif()
target_include_directories(tq520_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(tq520_test_support PUBLIC tq520_core)
target_compile_definitions(tq520_test_support PRIVATE
  TQ520_BIN_DIR="${TQ520_BIN_DIR}"
  TQ520_TEST_CHILD="$<TARGET_FILE:tq520_test_child>")

# Built beside the test programs.
add_executable(tq520_test_child ${CMAKE_CURRENT_LIST_DIR}/TestChild.cpp)
target_link_libraries(tq520_test_child PRIVATE tq520_core)
set_target_properties(tq520_test_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(tq520_test_support tq520_test_child)
