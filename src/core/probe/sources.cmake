target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Loopback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProbeText.cpp
)

# The Modbus probe's client is libmodbus. A native build needs it; a cross build takes it
# when its dependency prefix holds it (pkg-config looks only there, see exchange) and
# otherwise says in the programs that it has no Modbus client.
find_package(PkgConfig REQUIRED)
if(CMAKE_CROSSCOMPILING)
  pkg_check_modules(LIBMODBUS IMPORTED_TARGET GLOBAL libmodbus)
else()
  pkg_check_modules(LIBMODBUS REQUIRED IMPORTED_TARGET GLOBAL libmodbus)
endif()
if(LIBMODBUS_FOUND)
  target_sources(tq520_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ModbusLinkLibmodbus.cpp)
  target_link_libraries(tq520_core PRIVATE PkgConfig::LIBMODBUS)
  if(WIN32)
    # The static library of a Windows build needs Winsock after it on the link line; its
    # pkg-config file does not say so.
    set_property(TARGET PkgConfig::LIBMODBUS APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32)
  endif()
else()
  target_sources(tq520_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ModbusLinkNone.cpp)
endif()
