target_sources(tq520_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GridModel.hpp
  ${CMAKE_CURRENT_LIST_DIR}/GridModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridDelegates.hpp
  ${CMAKE_CURRENT_LIST_DIR}/GridDelegates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridView.hpp
  ${CMAKE_CURRENT_LIST_DIR}/GridView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableTools.hpp
  ${CMAKE_CURRENT_LIST_DIR}/TableTools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorSupport.hpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFModbus_TCP_Master_Set_Access.hpp
  ${CMAKE_CURRENT_LIST_DIR}/TFModbus_TCP_Master_Set_Access.cpp
)
target_sources(tq520_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFLoRaWAN_Gateway.hpp
  ${CMAKE_CURRENT_LIST_DIR}/TFLoRaWAN_Gateway.cpp
)
