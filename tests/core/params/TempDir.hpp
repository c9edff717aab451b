/*
 * Each TempDir makes its own folder, named from two std::random_device draws, and the destructor
 * deletes it with everything inside. Removal uses the error_code overload, so a failure is ignored
 * rather than thrown from the destructor. write_text and read_text use binary streams, so the
 * bytes written are the bytes read back.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed at the end of the test.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace tq520::test {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() /
           ("tq520-params-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path file(const std::string& name) const { return path / name; }
};

inline void write_text(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace tq520::test
