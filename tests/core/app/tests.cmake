tq520_add_test(core_app_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommonTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ProjectTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/VersionTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LanguageListTest.cpp
  LIBS tq520_core)

# Starts POSIX programs (/bin/sleep, /usr/bin/touch) and looks at /proc.
if(NOT WIN32)
  tq520_add_test(core_platform_process_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessTest.cpp
    LIBS tq520_core)
endif()
