/*
 * Gives the paths of this build's programs from folders fixed when the tests are built, with the
 * platform's executable file name.
 */
#include "support/Programs.hpp"

#include "core/platform/Executable.hpp"

namespace tq520::test {

std::filesystem::path built_program(std::string_view name) {
  return std::filesystem::path(TQ520_BIN_DIR) / executable_file_name(name);
}

std::filesystem::path test_child_program() { return std::filesystem::path(TQ520_TEST_CHILD); }

}  // namespace tq520::test
