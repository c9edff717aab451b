find_package(Qt6 REQUIRED COMPONENTS Test)
tq520_add_test(gui_app_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DialogsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TextsFitTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WriteFailureTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DialogLookTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/NewcomerTest.cpp
  LIBS tq520_gui Qt6::Test
  GUI)
# The window tests read the LANGUAGE folder a build leaves beside the executable.
add_dependencies(gui_app_tests tq520_languages)
