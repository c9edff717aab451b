/*
 * Windows loading of run-time modules. Names get ".dll", and LoadLibraryExW loads the file,
 * searching its own folder first for its dependencies. GetProcAddress then finds the function, and
 * any failure is turned into the system's message text.
 */
#include <windows.h>

#include "core/platform/Module.hpp"

namespace tq520 {

std::string module_file_name(const std::string& base) { return base + ".dll"; }

namespace {

std::string last_error_text() {
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // When there is no message text, the code itself is given as "error" followed by the number.
  // Trailing newlines, carriage returns and blanks are trimmed below.
  std::string s = n && text ? std::string(text, n) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

void* load_module_function(const std::filesystem::path& file, const char* name, std::string& error) {
  // The libraries the module needs are looked for beside it first.
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!module) {
    error = last_error_text();
    return nullptr;
  }
  FARPROC function = GetProcAddress(module, name);
  if (!function) {
    error = last_error_text();
    return nullptr;
  }
  return reinterpret_cast<void*>(function);
}

}  // namespace tq520
