target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Reachability.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SentImages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdaterFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdaterOutcome.cpp
)
