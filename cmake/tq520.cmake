# tq520_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... [GUI] [ON_DISPLAY])
# One GoogleTest program per subsystem; GUI tests run on the offscreen platform.
function(tq520_add_test name)
  cmake_parse_arguments(T "GUI;ON_DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    set_property(GLOBAL APPEND PROPERTY TQ520_WINDOW_TESTS ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} tq520_test_support
    GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Shared test helpers are included as "support/...".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TQ520_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TQ520_BIN_DIR="${TQ520_BIN_DIR}")
  if(CMAKE_CROSSCOMPILING)
    # A cross-built program runs under the emulator (Wine for Windows) as one test: one
    # emulator start per program, not one per test case. Its results, skipped tests with
    # their reasons included, are written to tests/test-results/NAME.xml (a path relative
    # to the working folder: the emulated program may see the build folder elsewhere).
    add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:test-results/${name}.xml
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600
      ENVIRONMENT_MODIFICATION "TQ520_LOOPBACK_ONLY=set:1")
    if(TQ520_WINDOWS_TEST_PATH)
      # Programs built with Qt's DLLs find them, and the runtime's, on this PATH.
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "WINEPATH=${TQ520_WINDOWS_TEST_PATH}")
    endif()
    if(T_ON_DISPLAY)
      # The same program once more on the system's own platform and style, on the display
      # that TQ520_WINE_DISPLAY names (scripts/test-windows --gui starts one and runs the
      # tests labelled "display"; without a display they would wait for one).
      add_test(NAME display_${name}
        COMMAND ${name} --gtest_output=xml:test-results/${name}-on-display.xml
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      set_tests_properties(display_${name} PROPERTIES TIMEOUT 600 LABELS display
        ENVIRONMENT "WINEPATH=${TQ520_WINDOWS_TEST_PATH};TQ520_TEST_ON_DISPLAY=1")
    endif()
    return()
  endif()
  include(GoogleTest)
  # Every test runs with TQ520_LOOPBACK_ONLY=1: nothing a test starts may connect to an
  # address outside 127.0.0.0/8.
  if(T_GUI)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "TQ520_LOOPBACK_ONLY=set:1" TIMEOUT 120)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT_MODIFICATION "TQ520_LOOPBACK_ONLY=set:1" TIMEOUT 120)
  endif()
endfunction()
