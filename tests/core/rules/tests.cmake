tq520_add_test(core_rules_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RowOperationsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModbusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockEditTest.cpp
  LIBS tq520_core)
# The Modbus file's line of tq520 check runs the program itself.
add_dependencies(core_rules_tests tq520)

tq520_add_test(core_rules_lorawan_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LoRaWANTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoRaWANFileTest.cpp
  LIBS tq520_core)
# The file's line of tq520 check runs the program itself.
add_dependencies(core_rules_lorawan_tests tq520)
