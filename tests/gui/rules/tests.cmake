find_package(Qt6 REQUIRED COMPONENTS Test)
tq520_add_test(gui_rules_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GridTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridEditingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableToolsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TFModbusTest.cpp
  LIBS tq520_gui Qt6::Test
  GUI)
tq520_add_test(gui_rules_lorawan_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TFLoRaWAN_GatewayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkServerMenuTest.cpp
  LIBS tq520_gui Qt6::Test
  GUI)
