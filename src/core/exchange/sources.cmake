target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Delimited.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevicePlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkServers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerFormats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TtsCsv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TtsJson.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChirpStackJson.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableCsv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Spreadsheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SheetNumberText.cpp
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

# A native Linux build keeps the code that uses the two libraries in a module of its own,
# loaded on the first spreadsheet read or write: linked in, their libraries cost every
# start of tq520 about 4 ms. Other builds (Windows, the fuzz targets) link it in.
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND NOT TQ520_FUZZ)
  include(GNUInstallDirs)
  option(TQ520_SHEETS_FROM_BUILD_TREE
         "Let programs outside the program folder (the tests) load the spreadsheet module from the build tree" ON)
  add_library(tq520_sheets MODULE
    ${CMAKE_CURRENT_LIST_DIR}/SheetFormats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SheetNumberText.cpp
  )
  set_target_properties(tq520_sheets PROPERTIES OUTPUT_NAME tq520-sheets PREFIX ""
                        LIBRARY_OUTPUT_DIRECTORY ${TQ520_BIN_DIR})
  target_include_directories(tq520_sheets PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_sources(tq520_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SheetFormatsLoaded.cpp)
  set(_tq520_sheets_dir "")
  if(TQ520_SHEETS_FROM_BUILD_TREE)
    set(_tq520_sheets_dir "${TQ520_BIN_DIR}")
  endif()
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/SheetFormatsLoaded.cpp APPEND PROPERTY COMPILE_DEFINITIONS
               TQ520_SHEETS_INSTALL_DIR="${CMAKE_INSTALL_LIBEXECDIR}/tq520" TQ520_SHEETS_BUILD_DIR="${_tq520_sheets_dir}")
  # Every program that links the core can read spreadsheets: building one builds the module.
  add_dependencies(tq520_core tq520_sheets)
  set(_tq520_sheets tq520_sheets)
else()
  target_sources(tq520_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SheetFormats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SheetFormatsLinked.cpp
  )
  set(_tq520_sheets tq520_core)
endif()

if(XLSXWRITER_FOUND)
  target_link_libraries(${_tq520_sheets} PRIVATE PkgConfig::XLSXWRITER)
  target_compile_definitions(${_tq520_sheets} PRIVATE TQ520_HAVE_XLSXWRITER=1)
endif()
if(ORCUS_FOUND)
  # The model's package names an include folder that Debian does not ship: only the
  # folders that exist are used.
  foreach(dir ${ORCUS_INCLUDE_DIRS})
    if(EXISTS ${dir})
      target_include_directories(${_tq520_sheets} PRIVATE ${dir})
    endif()
  endforeach()
  if(CMAKE_CROSSCOMPILING)
    # The cross build's prefix holds static libraries: the libraries they link in turn
    # (Boost's, zlib) come from their packages' private part, and the programs that link
    # the core link them too, from the prefix.
    target_link_directories(tq520_core PUBLIC ${ORCUS_STATIC_LIBRARY_DIRS})
    target_link_libraries(tq520_core PRIVATE ${ORCUS_STATIC_LIBRARIES})
  else()
    target_link_directories(${_tq520_sheets} PRIVATE ${ORCUS_LIBRARY_DIRS})
    target_link_libraries(${_tq520_sheets} PRIVATE ${ORCUS_LIBRARIES})
  endif()
  target_compile_definitions(${_tq520_sheets} PRIVATE TQ520_HAVE_ORCUS=1)
endif()
