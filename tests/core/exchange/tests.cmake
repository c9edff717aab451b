tq520_add_test(core_exchange_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DelimitedTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JsonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkServersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableCsvTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpreadsheetTest.cpp
  LIBS tq520_core)
