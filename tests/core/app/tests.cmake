tq520_add_test(core_app_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextUtilTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CommonTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProjectTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/VersionTest.cpp
  LIBS tq520_core)

tq520_add_test(core_platform_process_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessTest.cpp
  LIBS tq520_core)
