target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Delimited.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkServers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableCsv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Spreadsheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableFiles.cpp
)

# Spreadsheet files: libxlsxwriter writes .xlsx, liborcus reads .xlsx and .ods. A native
# build needs both; a cross build takes what its dependency prefix holds and says in the
# programs what it lacks.
find_package(PkgConfig REQUIRED)
if(CMAKE_CROSSCOMPILING)
  # pkg-config knows the host's libraries: a cross build looks in its prefix only.
  set(_tq520_pc_dirs "")
  foreach(prefix ${CMAKE_PREFIX_PATH})
    list(APPEND _tq520_pc_dirs "${prefix}/lib/pkgconfig" "${prefix}/share/pkgconfig")
  endforeach()
  string(REPLACE ";" ":" _tq520_pc_dirs "${_tq520_pc_dirs}")
  set(ENV{PKG_CONFIG_LIBDIR} "${_tq520_pc_dirs}")
  set(ENV{PKG_CONFIG_PATH} "")
  pkg_check_modules(XLSXWRITER IMPORTED_TARGET xlsxwriter)
  pkg_check_modules(ORCUS liborcus-0.17 liborcus-spreadsheet-model-0.17)
else()
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  pkg_check_modules(ORCUS REQUIRED liborcus-0.17 liborcus-spreadsheet-model-0.17)
endif()
if(XLSXWRITER_FOUND)
  target_link_libraries(tq520_core PRIVATE PkgConfig::XLSXWRITER)
  target_compile_definitions(tq520_core PRIVATE TQ520_HAVE_XLSXWRITER=1)
endif()
if(ORCUS_FOUND)
  # The model's package names an include folder that Debian does not ship: only the
  # folders that exist are used.
  foreach(dir ${ORCUS_INCLUDE_DIRS})
    if(EXISTS ${dir})
      target_include_directories(tq520_core PRIVATE ${dir})
    endif()
  endforeach()
  if(CMAKE_CROSSCOMPILING)
    # The cross build's prefix holds static libraries: the libraries they link in turn
    # (Boost's, zlib) come from their packages' private part, and the programs that link
    # the core link them too, from the prefix.
    target_link_directories(tq520_core PUBLIC ${ORCUS_STATIC_LIBRARY_DIRS})
    target_link_libraries(tq520_core PRIVATE ${ORCUS_STATIC_LIBRARIES})
  else()
    target_link_directories(tq520_core PRIVATE ${ORCUS_LIBRARY_DIRS})
    target_link_libraries(tq520_core PRIVATE ${ORCUS_LIBRARIES})
  endif()
  target_compile_definitions(tq520_core PRIVATE TQ520_HAVE_ORCUS=1)
endif()
