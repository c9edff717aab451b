tq520_add_test(core_params_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ParGenFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChecksTest.cpp
  LIBS tq520_core)
