target_sources(tq520_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/WebOpener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFNew_Project.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFOpenConf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFAbout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFSoftOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFVantoreFirmWare.cpp
)
