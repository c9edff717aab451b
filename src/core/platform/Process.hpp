#pragma once
// Starting an external program and waiting for it, without a shell.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tq520 {

inline constexpr std::chrono::milliseconds kStartProgramLimit{150000};

struct StartProgramResult {
  bool started = false;        // false: the program could not be started
  bool ended = false;          // it ended before the limit
  int exitCode = 0;            // its exit code, valid when ended (a POSIX program ended by a
                               // signal reports 128 + the signal number, as shells do)
  std::int64_t processId = 0;  // valid when started
};

// Runs program directly (never through a shell) with the command-line text parameter,
// hidden or shown, and waits until it ends or limit has passed; a program still running
// then keeps running. pump is called between 10 ms sleeps while waiting (the window
// program repaints there). A program that cannot be started returns at once.
// On POSIX systems the parameter is split at blanks into arguments (empty: none) and
// `hidden` has no effect; on Windows it is the command line after the program's name.
StartProgramResult Start_Program(const std::filesystem::path& program,
                                 const std::string& parameter, bool hidden,
                                 std::chrono::milliseconds limit = kStartProgramLimit,
                                 const std::function<void()>& pump = {});

// The parameter text split at blanks (characters with a code of 32 or below).
std::vector<std::string> split_parameter(const std::string& parameter);

namespace detail {
// One implementation per operating system.
struct SpawnedProcess {
  std::int64_t id = 0;
  void* handle = nullptr;  // Windows process handle
  void* thread = nullptr;  // Windows thread handle
  int exitCode = 0;        // set by process_has_ended once it returned true
};
bool spawn_process(const std::filesystem::path& program, const std::string& parameter,
                   bool hidden, SpawnedProcess& out);
// True once the process has ended (and its exit status was collected).
bool process_has_ended(SpawnedProcess& p);
// Lets go of the process; one that still runs keeps running and is collected when it
// ends, so it leaves nothing behind.
void release_process(SpawnedProcess& p, bool ended);
}  // namespace detail

}  // namespace tq520
