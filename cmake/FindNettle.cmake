# Finds Nettle's AES and CMAC (Debian's nettle-dev; for the Windows cross build the static
# library scripts/windows-nettle puts into the dependency prefix) and defines Nettle::Nettle.
find_path(NETTLE_INCLUDE_DIR nettle/cmac.h)
find_library(NETTLE_LIBRARY NAMES nettle libnettle)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Nettle REQUIRED_VARS NETTLE_LIBRARY NETTLE_INCLUDE_DIR)
if(Nettle_FOUND AND NOT TARGET Nettle::Nettle)
  add_library(Nettle::Nettle UNKNOWN IMPORTED)
  set_target_properties(Nettle::Nettle PROPERTIES
    IMPORTED_LOCATION "${NETTLE_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${NETTLE_INCLUDE_DIR}")
endif()
mark_as_advanced(NETTLE_INCLUDE_DIR NETTLE_LIBRARY)
