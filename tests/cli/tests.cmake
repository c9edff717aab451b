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

# tq520 probe against a libmodbus server the tests start on 127.0.0.1.
if(TARGET PkgConfig::LIBMODBUS AND NOT WIN32)
  tq520_add_test(cli_probe_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProbeCommandTest.cpp
            ${PROJECT_SOURCE_DIR}/tests/core/probe/LoopbackServers.cpp
    LIBS tq520_core PkgConfig::LIBMODBUS)
  add_dependencies(cli_probe_tests tq520)
endif()
