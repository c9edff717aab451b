/*
 * Windows side of the executable helpers. Names get ".exe", and the path comes from
 * GetModuleFileNameW with a growing buffer. A graphical session is always assumed. Standard output
 * and error are switched to binary mode, and arguments are read again from the wide command line
 * and converted to UTF-8.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "core/platform/Executable.hpp"

namespace tq520 {

std::string executable_file_name(std::string_view base) { return std::string(base) + ".exe"; }

std::filesystem::path current_executable_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut short, so the buffer doubles (for
    // example 260 to 520) and the call repeats.
    if (n < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

bool graphical_session_available() { return true; }

std::vector<std::string> display_servers_named() { return {}; }

void use_binary_standard_streams() {
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    // Here n counts the terminating zero. A failed conversion (n of 0) leaves a one-byte string,
    // which the resize below empties.
    std::string arg(n > 0 ? static_cast<std::size_t>(n) : 1u, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
    arg.resize(arg.size() - 1);  // the terminating zero
    out.push_back(std::move(arg));
  }
  LocalFree(wide);
  return out;
}

}  // namespace tq520
