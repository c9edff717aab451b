target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Compiler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Readers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextConv.cpp
)
target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Report.cpp
)
