/*
 * Linux side of the executable helpers. The executable's path is read from the /proc/self/exe
 * link, and display servers are detected from environment variables. Arguments are returned
 * unchanged.
 */
#include <cstdlib>
#include <system_error>

#include "core/platform/Executable.hpp"

namespace tq520 {

std::string executable_file_name(std::string_view base) { return std::string(base); }

std::filesystem::path current_executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

std::vector<std::string> display_servers_named() {
  std::vector<std::string> servers;
  const auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset, so DISPLAY="" adds no server.
    return value && *value;
  };
  if (named("WAYLAND_DISPLAY")) servers.emplace_back("wayland");
  if (named("DISPLAY")) servers.emplace_back("x11");
  return servers;
}

bool graphical_session_available() { return !display_servers_named().empty(); }

void use_binary_standard_streams() {}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace tq520
