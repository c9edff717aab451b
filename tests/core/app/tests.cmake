tq520_add_test(core_app_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextUtilTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CommonTest.cpp
  LIBS tq520_core)
