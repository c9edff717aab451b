#include "cli/Commands.hpp"

namespace tq520::cli {
void register_inspect(CLI::App&) {}
}  // namespace tq520::cli
