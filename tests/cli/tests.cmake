tq520_add_test(cli_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArgumentsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CsvCommandTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CheckCommandTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MapCommandTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FrameCommandTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/NetworkServerCommandTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DiffCommandTest.cpp
  LIBS tq520_core)
add_dependencies(cli_tests tq520)
