// Programs and processes on Windows: CreateProcessW with a command line quoted the way
// the C runtime splits it again, output into temporary files that delete themselves.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <tlhelp32.h>

#include <atomic>

#include "support/Programs.hpp"

namespace tq520::test {
namespace {

// The first call only counts the UTF-16 units and the second converts into a string of that size;
// empty text returns early because a zero length cannot be converted.
std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// One argument as the C runtime reads it back: quoted when it holds a blank or a quote
// or is empty, with backslashes doubled only where they stand before a quote.
std::wstring quote_argument(const std::wstring& a) {
  if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
  std::wstring r = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // n backslashes before a quote become 2n+1, so they read back as n backslashes and the last
    // one escapes the quote; elsewhere they stay as written.
    r.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    r += c;
  }
  // Trailing backslashes are doubled so that the closing quote stays a quote.
  r.append(backslashes * 2, L'\\');
  return r + L"\"";
}

// An inheritable temporary file that is deleted when its last handle is closed.
HANDLE temporary_file() {
  static std::atomic<unsigned> counter{0};
  // The process id and the counter keep the names apart between calls and between test programs
  // running at once.
  const std::filesystem::path name =
      std::filesystem::temp_directory_path() /
      ("tq520-run-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
  // Inheritable, so that the child receives the handle as its standard output or error.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(name.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                     nullptr);
}

std::string read_from_start(HANDLE file) {
  std::string bytes;
  // The child's inherited handle shares this file pointer, which stands at the end of the file
  // after the run.
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return bytes;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  return bytes;
}

}  // namespace

ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args) {
  ProgramRun run;
  // An absolute path, because CreateProcessW starts the named file without searching for it; it is
  // also the first argument of the command line.
  const std::wstring exe = std::filesystem::absolute(program).wstring();
  std::wstring commandLine = quote_argument(exe);
  for (const std::string& a : args) commandLine += L" " + quote_argument(widen(a));

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // NUL as standard input gives a reading child end of file at once.
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = temporary_file(), err = temporary_file();
  // If any handle is missing, nothing is started: exitCode stays -1 and err stays empty.
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // Under Wine on a busy machine a start now and then fails for no reason of the
    // program's: a start that failed ran nothing, so it is tried again.
    bool started = false;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      if (attempt > 0) Sleep(200);
      // bInheritHandles TRUE hands in, out and err to the child; the command line is passed as a
      // writable buffer because CreateProcessW may change it.
      started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &si, &pi);
      if (!started) startError = GetLastError();
    }
    if (started) {
      WaitForSingleObject(pi.hProcess, INFINITE);
      DWORD code = 0;
      if (GetExitCodeProcess(pi.hProcess, &code)) run.exitCode = static_cast<int>(code);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
    run.out = read_from_start(out);
    run.err = read_from_start(err);
    // A start that failed all three times adds its last system error number to err, with exitCode
    // still -1.
    if (!started) run.err += "the program could not be started (error " + std::to_string(startError) + ")";
  }
  for (HANDLE h : {in, out, err})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return run;
}

bool process_is_running(std::int64_t id) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (!h) return false;
  // A zero timeout only tests: the handle is signalled once the process has ended, and an id that
  // cannot be opened counts as not running.
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
}

bool process_is_gone(std::int64_t id) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  // As long as any handle keeps the process object, a new one can be opened; when none can, the
  // process counts as gone.
  if (!h) return true;
  CloseHandle(h);
  return false;
}

void end_process(std::int64_t id) {
  HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id));
  if (!h) return;
  // The process ends with exit code 1.
  TerminateProcess(h, 1);
  CloseHandle(h);
}

int end_processes_running(const std::filesystem::path& program) {
  std::error_code ec;
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(program, ec);
  HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (all == INVALID_HANDLE_VALUE) return 0;
  int ended = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(all, &entry); more; more = Process32NextW(all, &entry)) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                           entry.th32ProcessID);
    if (!h) continue;
    // Four times MAX_PATH leaves room for long paths; size goes in as the buffer's length and
    // comes back as the path's.
    wchar_t path[MAX_PATH * 4];
    DWORD size = MAX_PATH * 4;
    if (QueryFullProcessImageNameW(h, 0, path, &size) &&
        std::filesystem::weakly_canonical(std::filesystem::path(path), ec) == wanted) {
      TerminateProcess(h, 1);
      // Waits up to five seconds for the process to end before it is counted.
      WaitForSingleObject(h, 5000);
      ++ended;
    }
    CloseHandle(h);
  }
  CloseHandle(all);
  return ended;
}

namespace {
bool under_wine() {
  // Wine's ntdll has an export Windows' does not.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
}  // namespace

// Outside Wine this returns an empty string, as does text_metrics_differ.
std::string file_dialogs_unreachable() {
  if (under_wine()) return "under Wine the file dialog of a menu action never turns up as a modal widget";
  return {};
}

std::string text_metrics_differ() {
  if (under_wine()) return "under Wine the offscreen platform measures text with wider substitute fonts";
  return {};
}

}  // namespace tq520::test
