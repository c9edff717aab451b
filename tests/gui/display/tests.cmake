find_package(Qt6 REQUIRED COMPONENTS Test)
# Also run on the windows platform on a display in the Windows build (ON_DISPLAY).
tq520_add_test(gui_display_tests GUI ON_DISPLAY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OnDisplayTest.cpp
  LIBS tq520_gui Qt6::Test)
add_dependencies(gui_display_tests Ethernet_Update)
