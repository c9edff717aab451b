target_sources(tq520_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DataMapView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFDataMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFFrameTester.cpp
)
target_sources(tq520_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFModbusProbe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolParts.cpp
)
