tq520_add_test(core_update_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UpdaterFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReachabilityTest.cpp
  LIBS tq520_core)
