# Installing on Linux: the programs, the languages, the menu entry and its icon, the
# AppStream metadata, manual pages and shell completion, and a Debian package of it all
# (CPack). An installed configurator keeps the user's files in his home (AppLayout).
include(GNUInstallDirs)

set(_pkg ${PROJECT_SOURCE_DIR}/packaging/linux)
set(_gen ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS tq520 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tq520-configurator)
  install(TARGETS tq520-configurator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The spreadsheet module, loaded by both programs on their first spreadsheet file, beside
# the updater: a part of the programs, not a library for others (nor for ldconfig).
if(TARGET tq520_sheets)
  install(TARGETS tq520_sheets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tq520)
endif()
# The updater is run by the configurator, not by the user.
install(TARGETS Ethernet_Update RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tq520)
# The shipped languages, English.lng as the build writes it, and their flags.
install(DIRECTORY ${TQ520_BIN_DIR}/LANGUAGE/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tq520/LANGUAGE
        FILES_MATCHING PATTERN "*.lng" PATTERN "*.bmp")

install(FILES ${_pkg}/example.norvane.TQ520Configurator.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_pkg}/example.norvane.TQ520Configurator.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${_pkg}/example.norvane.TQ520Configurator.metainfo.xml.in ${_gen}/example.norvane.TQ520Configurator.metainfo.xml @ONLY)
install(FILES ${_gen}/example.norvane.TQ520Configurator.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_pkg}/tq520.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME tq520)

# Manual pages, compressed as Debian wants them: tq520.1 written from the command
# line's own help by help2man, tq520-configurator.1 from its template.
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
configure_file(${_pkg}/tq520-configurator.1.in ${_gen}/tq520-configurator.1 @ONLY)
set(_man_outputs ${_gen}/tq520-configurator.1.gz)
add_custom_command(OUTPUT ${_gen}/tq520-configurator.1.gz
  COMMAND ${GZIP} -9nf -k ${_gen}/tq520-configurator.1
  DEPENDS ${_gen}/tq520-configurator.1)
if(HELP2MAN)
  add_custom_command(OUTPUT ${_gen}/tq520.1.gz
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section 1
            --name "compile, check and inspect TQ520 configurations"
            --output ${_gen}/tq520.1 $<TARGET_FILE:tq520>
    COMMAND ${GZIP} -9nf ${_gen}/tq520.1
    DEPENDS tq520)
  list(APPEND _man_outputs ${_gen}/tq520.1.gz)
endif()
add_custom_target(tq520_man_pages ALL DEPENDS ${_man_outputs})
install(FILES ${_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What Debian asks of every package: the copyright and a changelog.
install(FILES ${_pkg}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tq520)
configure_file(${_pkg}/changelog ${_gen}/changelog @ONLY)
add_custom_command(OUTPUT ${_gen}/changelog.gz
  COMMAND ${GZIP} -9nf -k ${_gen}/changelog
  DEPENDS ${_gen}/changelog)
add_custom_target(tq520_changelog ALL DEPENDS ${_gen}/changelog.gz)
install(FILES ${_gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tq520)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tq520)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "TQ520 configurator developers <tq520@users.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator of the TQ520 LoRaWAN gateway and Modbus TCP master")
# The long description: CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The window program tq520-configurator, the command line tq520 and a stand-in\nupdater: configurations as project folders, table editors with checks, a map\nof the device's data memory, a tester of captured LoRaWAN frames, and the\ncompiler of the device's memory images.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
set(CPACK_STRIP_FILES ON)
include(CPack)
