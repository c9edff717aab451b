#include "cli/Commands.hpp"

namespace tq520::cli {
void register_texts(CLI::App&) {}
}  // namespace tq520::cli
