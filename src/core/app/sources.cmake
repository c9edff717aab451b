target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Project.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanguageList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectCheck.cpp
)
