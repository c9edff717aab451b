#include "cli/Commands.hpp"

namespace tq520::cli {
void register_check(CLI::App&) {}
}  // namespace tq520::cli
