tq520_add_test(core_app_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProjectTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/VersionTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LanguageListTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/AppLayoutTest.cpp
  LIBS tq520_core)

# Process start and the program's own file, with the child program of the tests; the
# prepared heap; and what only Windows does: program names, path joins, quoting and the echo client there.
tq520_add_test(core_platform_process_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/MemoryTest.cpp
  LIBS tq520_core)
if(WIN32)
  target_sources(core_platform_process_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WindowsTest.cpp)
else()
  target_sources(core_platform_process_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DisplayServersTest.cpp)
endif()
