find_package(Qt6 REQUIRED COMPONENTS Test)
tq520_add_test(gui_tools_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataMapWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FrameTesterWindowTest.cpp
  LIBS tq520_gui Qt6::Test
  GUI)
