#include "cli/Commands.hpp"

namespace tq520::cli {
void register_compile(CLI::App&) {}
}  // namespace tq520::cli
