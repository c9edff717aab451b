target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Process.cpp
)
# Process start and wait: one implementation per operating system.
if(WIN32)
  target_sources(tq520_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ProcessWindows.cpp)
else()
  find_package(Threads REQUIRED)
  target_sources(tq520_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ProcessPosix.cpp)
  target_link_libraries(tq520_core PUBLIC Threads::Threads)
endif()

# ICMP echo client and executable names: one implementation per operating system.
if(WIN32)
  target_sources(tq520_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/IcmpWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExecutableWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DurableFileWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoryWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadFileWindows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SocketWindows.cpp
  )
  target_link_libraries(tq520_core PUBLIC iphlpapi ws2_32 shell32)
else()
  target_sources(tq520_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/IcmpLinux.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExecutableLinux.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DurableFilePosix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModulePosix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoryLinux.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadFilePosix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SocketPosix.cpp
  )
  target_link_libraries(tq520_core PUBLIC ${CMAKE_DL_LIBS})
endif()
