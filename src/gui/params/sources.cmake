target_sources(tq520_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFParGen.hpp
  ${CMAKE_CURRENT_LIST_DIR}/TFParGen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CollapsiblePanel.hpp
  ${CMAKE_CURRENT_LIST_DIR}/CollapsiblePanel.cpp
)
