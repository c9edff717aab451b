// Process start and wait on Windows: CreateProcessW, then a zero-timeout wait on the
// process handle (not the exit code, so a program that returns 259 is seen as ended).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "core/platform/Process.hpp"

namespace tq520::detail {

namespace {
// Converts UTF-8 to UTF-16 in two passes: the first call returns the needed length, and the second
// fills a string of that length. Empty input returns early, since a length of zero would be read
// as failure.
std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}
}  // namespace

bool spawn_process(const std::filesystem::path& program, const std::string& parameter,
                   bool hidden, SpawnedProcess& out) {
  const std::wstring exe = program.wstring();
  // The program name is quoted so that a path with spaces stays one argument when the child parses
  // its command line. The parameter follows verbatim after one blank.
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!parameter.empty()) cmd += L" " + widen(parameter);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    return false;
  out.id = static_cast<std::int64_t>(pi.dwProcessId);
  out.handle = pi.hProcess;
  out.thread = pi.hThread;
  return true;
}

bool process_has_ended(SpawnedProcess& p) {
  // A zero-timeout wait only asks whether the handle is signalled, so this call never blocks.
  if (WaitForSingleObject(static_cast<HANDLE>(p.handle), 0) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  p.exitCode = GetExitCodeProcess(static_cast<HANDLE>(p.handle), &code) ? static_cast<int>(code) : -1;
  return true;
}

void release_process(SpawnedProcess& p, bool) {
  // Closing the handles does not stop the process; one that is still running keeps running.
  if (p.thread) CloseHandle(static_cast<HANDLE>(p.thread));
  if (p.handle) CloseHandle(static_cast<HANDLE>(p.handle));
  p.thread = p.handle = nullptr;
}

}  // namespace tq520::detail
