tq520_add_test(core_params_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ParGenFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChecksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProtocolsTest.cpp
  LIBS tq520_core)

# Runs the tq520 program itself on small project folders.
tq520_add_test(params_cli_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CheckCommandTest.cpp
  LIBS tq520_core)
add_dependencies(params_cli_tests tq520)
