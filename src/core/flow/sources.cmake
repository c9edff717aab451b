target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DataMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapText.cpp
)
