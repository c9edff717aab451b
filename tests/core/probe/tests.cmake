# The probe's tests talk to Modbus TCP servers they start on 127.0.0.1 (a libmodbus
# server in a thread, pymodbus in a process of its own), so they need libmodbus's server
# calls and a POSIX system.
if(TARGET PkgConfig::LIBMODBUS AND NOT WIN32)
  tq520_add_test(core_probe_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProbeTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ProbeServerTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/LoopbackServers.cpp
    LIBS tq520_core PkgConfig::LIBMODBUS)
endif()
