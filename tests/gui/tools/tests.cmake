find_package(Qt6 REQUIRED COMPONENTS Test)
tq520_add_test(gui_tools_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataMapWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FrameTesterWindowTest.cpp
  LIBS tq520_gui Qt6::Test
  GUI)

# The Modbus Probe window against a libmodbus server the tests start on 127.0.0.1.
if(TARGET PkgConfig::LIBMODBUS AND NOT WIN32)
  tq520_add_test(gui_probe_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModbusProbeWindowTest.cpp
            ${PROJECT_SOURCE_DIR}/tests/core/probe/LoopbackServers.cpp
    LIBS tq520_gui Qt6::Test PkgConfig::LIBMODBUS
    GUI)
endif()
