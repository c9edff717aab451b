# The text table. The English texts live in english_texts.txt; a small build tool turns
# them into initializers that TextTable.cpp compiles in, so the data file is the one
# source and the build needs nothing beyond the compiler.
add_executable(tq520_embed_texts ${CMAKE_CURRENT_LIST_DIR}/tools/embed_texts.cpp)
set_target_properties(tq520_embed_texts PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_include_directories(tq520_embed_texts PRIVATE ${PROJECT_SOURCE_DIR}/src)

set(_tq520_texts_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/text)
add_custom_command(
  OUTPUT ${_tq520_texts_dir}/english_texts.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_tq520_texts_dir}
  COMMAND tq520_embed_texts ${CMAKE_CURRENT_LIST_DIR}/english_texts.txt ${_tq520_texts_dir}/english_texts.inc
  DEPENDS tq520_embed_texts ${CMAKE_CURRENT_LIST_DIR}/english_texts.txt
  COMMENT "Embedding the English texts"
  VERBATIM)

target_sources(tq520_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TextTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanguageFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Message.cpp
  ${_tq520_texts_dir}/english_texts.inc
)
target_include_directories(tq520_core PRIVATE ${_tq520_texts_dir})
