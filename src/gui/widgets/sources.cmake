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
  ${CMAKE_CURRENT_LIST_DIR}/AppLook.hpp
  ${CMAKE_CURRENT_LIST_DIR}/AppLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Icons.hpp
  ${CMAKE_CURRENT_LIST_DIR}/Icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtText.hpp
  ${CMAKE_CURRENT_LIST_DIR}/QtTranslations.hpp
  ${CMAKE_CURRENT_LIST_DIR}/QtTranslations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LangWindow.hpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramRunner.hpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramRunner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileFolders.hpp
  ${CMAKE_CURRENT_LIST_DIR}/FileFolders.cpp
)
