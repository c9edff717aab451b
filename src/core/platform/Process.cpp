#include "core/platform/Process.hpp"

// Placeholder until the process starter lands.
namespace tq520 {
void Start_Program(const std::filesystem::path&, const std::string&, bool,
                   std::chrono::milliseconds, const std::function<void()>&) {}
}  // namespace tq520
