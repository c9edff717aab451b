tq520_add_test(core_exchange_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DelimitedTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DevicePlacementTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkServersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableCsvTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetTest.cpp
  LIBS tq520_core)
# The spreadsheet module of a native build, for the test of its loading.
if(TARGET tq520_sheets)
  target_compile_definitions(core_exchange_tests PRIVATE TQ520_SHEETS_MODULE_FILE="$<TARGET_FILE:tq520_sheets>")
else()
  target_compile_definitions(core_exchange_tests PRIVATE TQ520_SHEETS_MODULE_FILE="")
endif()
