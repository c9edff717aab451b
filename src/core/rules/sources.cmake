target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RowOperations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Modbus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoRaWAN.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoRaWANFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BlockEdit.cpp
)
