# Pieces every window shares: the title band, dialog placement, the address editor and the
# one message-box interface that tests answer.
target_sources(tq520_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MessageBoxes.hpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageBoxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TitleBand.hpp
  ${CMAKE_CURRENT_LIST_DIR}/TitleBand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AddressEdit.hpp
  ${CMAKE_CURRENT_LIST_DIR}/AddressEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogPlacement.hpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileFolders.hpp
  ${CMAKE_CURRENT_LIST_DIR}/FileFolders.cpp
)
