tq520_add_test(core_flow_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataMapTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MapTextTest.cpp
  LIBS tq520_core)
