tq520_add_test(updater_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StandInUpdaterTest.cpp
  LIBS tq520_core)
add_dependencies(updater_tests Ethernet_Update)
