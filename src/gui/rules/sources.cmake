target_sources(tq520_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GridModel.hpp
  ${CMAKE_CURRENT_LIST_DIR}/GridModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridDelegates.hpp
  ${CMAKE_CURRENT_LIST_DIR}/GridDelegates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridView.hpp
  ${CMAKE_CURRENT_LIST_DIR}/GridView.cpp
)
target_sources(tq520_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFLoRaWAN_Gateway.hpp
  ${CMAKE_CURRENT_LIST_DIR}/TFLoRaWAN_Gateway.cpp
)
