find_package(Qt6 REQUIRED COMPONENTS Test)
tq520_add_test(gui_update_tests GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TFBootTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TFChangesTest.cpp
  LIBS tq520_gui Qt6::Test)
add_dependencies(gui_update_tests Ethernet_Update)
