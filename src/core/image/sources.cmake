# The concentrator text's four regional templates, compiled in by a small build tool so
# that the template files are the one source of the text.
add_executable(tq520_embed_templates ${PROJECT_SOURCE_DIR}/src/core/tools/embed_templates.cpp)
set_target_properties(tq520_embed_templates PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_include_directories(tq520_embed_templates PRIVATE ${PROJECT_SOURCE_DIR}/src)

set(_tq520_conf_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/image)
set(_tq520_conf_args)
set(_tq520_conf_files)
foreach(band EU868 US915 KR920 AS923)
  list(APPEND _tq520_conf_args ${band}=${CMAKE_CURRENT_LIST_DIR}/conf/${band}.txt)
  list(APPEND _tq520_conf_files ${CMAKE_CURRENT_LIST_DIR}/conf/${band}.txt)
endforeach()
add_custom_command(
  OUTPUT ${_tq520_conf_dir}/conf_templates.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_tq520_conf_dir}
  COMMAND tq520_embed_templates ${_tq520_conf_dir}/conf_templates.inc ${_tq520_conf_args}
  DEPENDS tq520_embed_templates ${_tq520_conf_files}
  COMMENT "Embedding the concentrator text templates"
  VERBATIM)

target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ByteWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Compiler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Readers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextConv.cpp
  ${_tq520_conf_dir}/conf_templates.inc
)
target_include_directories(tq520_core PRIVATE ${_tq520_conf_dir})
target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Changes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChangesText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageSides.cpp
)
