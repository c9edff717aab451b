# What the Windows programs carry and need beside them (included for Windows builds):
#   - each program's resources: the product icon, a version resource and the application
#     manifest (UTF-8 as the process code page, so narrow arguments and file names are
#     UTF-8 whatever the system's code page);
#   - with Qt: the Qt and MinGW runtime DLLs, the plugins and Qt's translations copied
#     into bin/, which then runs as the unzipped folder does (scripts/package-windows
#     packs it). Test programs find the same DLLs through the PATH their tests get.

set(_tq520_windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)

# tq520_windows_resources(TARGET DESCRIPTION)
function(tq520_windows_resources target description)
  set(TQ520_RC_TARGET ${target})
  set(TQ520_RC_FILE_NAME ${target}.exe)
  set(TQ520_RC_DESCRIPTION "${description}")
  set(TQ520_RC_ICON ${_tq520_windows_dir}/tq520.ico)
  set(TQ520_RC_MANIFEST ${_tq520_windows_dir}/program.manifest)
  set(TQ520_RC_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${_tq520_windows_dir}/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${TQ520_RC_ICON};${TQ520_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
endfunction()

tq520_windows_resources(tq520 "TQ520 command line: compile, check and inspect configurations")
tq520_windows_resources(Ethernet_Update "TQ520 device updater")
if(TARGET tq520-configurator)
  tq520_windows_resources(tq520-configurator "TQ520 Configurator")
  # A window program: Windows opens no console for it.
  set_target_properties(tq520-configurator PROPERTIES WIN32_EXECUTABLE ON)
endif()
# The updater too: the configurator starts it for every update, and a console would flash
# up with it. Its report still reaches standard output when its starter hands it one (the
# tests do); it is in its log in any case.
set_target_properties(Ethernet_Update PROPERTIES WIN32_EXECUTABLE ON)

# The build's own tools run under Wine while building, before any runtime DLL is copied:
# they are self-contained in every build.
foreach(tool tq520_embed_texts tq520_embed_templates)
  target_link_options(${tool} PRIVATE -static)
endforeach()

if(NOT TARGET Qt6::Core)
  return()
endif()

# The MinGW runtime the programs and Qt's DLLs share.
set(_tq520_runtime_dlls)
foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The MinGW runtime ${dll} was not found (${CMAKE_CXX_COMPILER})")
  endif()
  list(APPEND _tq520_runtime_dlls ${path})
endforeach()

set(_qt ${QT6_INSTALL_PREFIX})
set(_tq520_qt_dlls)
foreach(m Core Gui Widgets Network)
  list(APPEND _tq520_qt_dlls ${_qt}/bin/Qt6${m}.dll)
endforeach()
set(TQ520_QT_PREFIX ${_qt} CACHE INTERNAL "The Qt the Windows programs run with")

# bin/ as the portable folder: DLLs beside the programs, the windows platform (and the
# offscreen one, for headless runs) and the native style in their plugin folders next
# to them, Qt's translations for the message boxes, and a qt.conf that makes the folder
# Qt's prefix wherever it is unpacked.
set(_bin ${TQ520_BIN_DIR})
add_custom_target(tq520_windows_runtime ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_bin}/platforms ${_bin}/styles ${_bin}/translations
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_tq520_runtime_dlls} ${_tq520_qt_dlls} ${_bin}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${_qt}/plugins/platforms/qwindows.dll ${_qt}/plugins/platforms/qoffscreen.dll ${_bin}/platforms
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${_qt}/plugins/styles/qwindowsvistastyle.dll ${_bin}/styles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${_qt}/translations/qtbase_it.qm ${_qt}/translations/qtbase_de.qm ${_bin}/translations
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_tq520_windows_dir}/qt.conf ${_bin}
  COMMENT "Copying the Qt and MinGW runtime into bin/"
  VERBATIM)
# English.lng is written by tq520 at build time, which needs the runtime beside it.
add_dependencies(tq520_english_lng tq520_windows_runtime)

# The PATH (as Wine reads it) under which the cross-built test programs find Qt's and
# the runtime's DLLs; Qt then finds its plugins and translations in its own prefix.
function(_tq520_windows_path out)
  set(list)
  foreach(dir ${ARGN})
    string(REPLACE "/" "\\" dir "${dir}")
    list(APPEND list "Z:${dir}")
  endforeach()
  string(REPLACE ";" "\\;" list "${list}")
  set(${out} "${list}" PARENT_SCOPE)
endfunction()
_tq520_windows_path(TQ520_WINDOWS_TEST_PATH ${_qt}/bin ${_bin})
set(TQ520_WINDOWS_TEST_PATH "${TQ520_WINDOWS_TEST_PATH}" CACHE INTERNAL "")

# tq520_windows_gui: what the Windows window build makes (scripts/build-windows --gui):
# the three programs with their runtime and languages, and the window tests.
function(_tq520_windows_gui_target)
  get_property(tests GLOBAL PROPERTY TQ520_WINDOW_TESTS)
  add_custom_target(tq520_windows_gui)
  add_dependencies(tq520_windows_gui tq520-configurator tq520 Ethernet_Update
    tq520_languages tq520_windows_runtime ${tests})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _tq520_windows_gui_target)
