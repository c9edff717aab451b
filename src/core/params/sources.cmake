target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ParGen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Protocols.cpp
)
