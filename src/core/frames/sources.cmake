target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Crypto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameTester.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameText.cpp
)
