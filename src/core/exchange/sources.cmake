target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Delimited.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkServers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableCsv.cpp
)
