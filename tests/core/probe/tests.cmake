# The probe through fake connections on a fake clock: every system.
tq520_add_test(core_probe_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProbeTest.cpp
  LIBS tq520_core)

# The probe over libmodbus against Modbus TCP servers the tests start on 127.0.0.1 (a
# libmodbus server in a thread, pymodbus in a process of its own): libmodbus's server
# calls and a POSIX system.
if(TARGET PkgConfig::LIBMODBUS AND NOT WIN32)
  tq520_add_test(core_probe_server_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProbeServerTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/LoopbackServers.cpp
    LIBS tq520_core PkgConfig::LIBMODBUS)
endif()
