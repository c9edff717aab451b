tq520_add_test(core_image_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Bank1Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoRaWANTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModbusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConfFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CompileSaveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DecoderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CliImageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CheckedProjectsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChangesTest.cpp
  LIBS tq520_core)
# The end-to-end tests run the command-line program.
add_dependencies(core_image_tests tq520)
