tq520_add_test(core_text_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EnglishTextsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LanguageFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextsCommandTest.cpp
  LIBS tq520_core)
# The round-trip test runs the command-line program and reads the shipped languages.
add_dependencies(core_text_tests tq520 tq520_languages)
