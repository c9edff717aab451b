tq520_add_test(core_util_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextUtilTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FileUtilTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/XmlFileTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/IpAddressTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/JsonTest.cpp
  LIBS tq520_core)
