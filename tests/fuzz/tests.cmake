# Every fuzz target's seeds, kept findings and kept corpus replayed through its entry
# point, in the normal build and without libFuzzer, with every costly check on each input:
# a finding once fixed stays fixed, and what the fuzzer reached stays sound.
include(${PROJECT_SOURCE_DIR}/fuzz/targets.cmake)
tq520_fuzz_make_seeds(${CMAKE_BINARY_DIR}/fuzz-seeds)
foreach(t ${TQ520_FUZZ_TARGETS})
  add_executable(fuzz_replay_${t} ${PROJECT_SOURCE_DIR}/fuzz/targets/${t}.cpp
                                  ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(fuzz_replay_${t} PRIVATE tq520_core)
  set_target_properties(fuzz_replay_${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(inputs ${CMAKE_BINARY_DIR}/fuzz-seeds/${t})
  foreach(kept regressions corpus)
    if(EXISTS ${PROJECT_SOURCE_DIR}/fuzz/${kept}/${t})
      list(APPEND inputs ${PROJECT_SOURCE_DIR}/fuzz/${kept}/${t})
    endif()
  endforeach()
  add_test(NAME FuzzReplay.${t} COMMAND fuzz_replay_${t} ${inputs})
endforeach()
