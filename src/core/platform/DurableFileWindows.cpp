// Durable file replace on Windows: write through the cache, flush, then a
// write-through replace of the target.
#include <windows.h>

#include <string>

#include "core/platform/DurableFile.hpp"

namespace tq520::detail {

namespace {

// The attributes a saved file takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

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
                            const std::filesystem::path& like, std::string& error) {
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
  // The attributes the user set on the file it replaces (read-only, hidden, archive):
  // the file's security descriptor is inherited from the folder as before.
  if (!like.empty()) {
    const DWORD attributes = GetFileAttributesW(like.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
      SetFileAttributesW(file.c_str(), (attributes & kKeptAttributes) ? (attributes & kKeptAttributes)
                                                                        : FILE_ATTRIBUTE_NORMAL);
  }
  return true;
}

bool replace_file_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::string& error) {
  // A read-only file is replaced as a POSIX rename replaces it: the new file carries the
  // read-only attribute on. Windows refuses to replace a read-only file, so the
  // attribute is taken off for the move and put back when the move fails.
  const DWORD old = GetFileAttributesW(to.c_str());
  const bool readOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY);
  if (readOnly) SetFileAttributesW(to.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = last_error_text();
    if (readOnly) SetFileAttributesW(to.c_str(), old);
    return false;
  }
  return true;
}

bool rename_file_new_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                             bool& exists, std::string& error) {
  exists = false;
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    exists = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
    SetLastError(code);
    error = last_error_text();
    return false;
  }
  return true;
}

bool link_file(const std::filesystem::path& existing, const std::filesystem::path& second,
               std::string& error) {
  if (CreateHardLinkW(second.c_str(), existing.c_str(), nullptr)) return true;
  error = last_error_text();
  return false;
}

}  // namespace tq520::detail
