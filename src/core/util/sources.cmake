target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TextUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IpAddress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Json.cpp
)
