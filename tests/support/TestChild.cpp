// The child program of the process tests; its commands are listed in Programs.hpp.
// Files are named relative to the temporary folder, so no path has to pass through a
// command line that is split at blanks.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "core/platform/Executable.hpp"

namespace {

std::ofstream temporary_file(const char* name) {
  return std::ofstream(std::filesystem::temp_directory_path() / name,
                       std::ios::binary | std::ios::trunc);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "sleep" && argc >= 3) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    if (argc >= 4) temporary_file(argv[3]);
    return 0;
  }
  if (command == "args" && argc >= 3) {
    std::ofstream out = temporary_file(argv[2]);
    for (int i = 3; i < argc; ++i) out << argv[i] << '\n';
    return out ? 0 : 1;
  }
  if (command == "self" && argc == 3) {
    std::ofstream out = temporary_file(argv[2]);
    const std::u8string self = tq520::current_executable_path().u8string();
    out << std::string(self.begin(), self.end());
    return out ? 0 : 1;
  }
  if (command == "exit" && argc == 3) return std::atoi(argv[2]);
  return 125;
}
