target_sources(tq520_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChangeTreeModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFBoot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFChanges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateDevice.cpp
)
