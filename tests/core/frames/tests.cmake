tq520_add_test(core_frames_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrameCryptoTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FrameInputTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FrameTesterTest.cpp
  LIBS tq520_core)
