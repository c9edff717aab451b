// Durable file replace on Windows: write through the cache, flush, then a
// write-through replace of the target.
#include <windows.h>

#include <string>

#include "core/platform/DurableFile.hpp"

namespace tq520::detail {

namespace {
std::string last_error_text() {
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string out = n ? std::string(text, n) : "system error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n' || out.back() == ' '))
    out.pop_back();
  return out;
}
}  // namespace

bool write_new_file_durably(const std::filesystem::path& file, std::string_view bytes,
                            std::string& error) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = last_error_text();
    return false;
  }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(h, p, chunk, &written, nullptr)) {
      error = last_error_text();
      CloseHandle(h);
      return false;
    }
    p += written;
    left -= written;
  }
  if (!FlushFileBuffers(h)) {
    error = last_error_text();
    CloseHandle(h);
    return false;
  }
  CloseHandle(h);
  return true;
}

bool replace_file_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::string& error) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = last_error_text();
    return false;
  }
  return true;
}

}  // namespace tq520::detail
