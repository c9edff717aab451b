find_package(Qt6 REQUIRED COMPONENTS Test)
tq520_add_test(gui_params_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TFParGenTest.cpp
  LIBS tq520_gui Qt6::Test
  GUI)
