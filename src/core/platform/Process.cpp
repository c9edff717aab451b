/*
 * The platform-independent part of starting a program. The parameter text is split at blanks.
 * Start_Program spawns through the detail functions, checks every 10 ms whether the process has
 * ended and calls pump between checks until limit passes. It releases the process whether or not
 * it ended.
 */
#include "core/platform/Process.hpp"

#include <thread>

namespace tq520 {

namespace {
// Arguments are separated by blanks: characters with a code of 32 or below.
bool is_separator(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::vector<std::string> split_parameter(const std::string& parameter) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < parameter.size()) {
    while (i < parameter.size() && is_separator(parameter[i])) ++i;
    const std::size_t start = i;
    while (i < parameter.size() && !is_separator(parameter[i])) ++i;
    // Runs of blanks yield no empty arguments: "  a  b " gives "a" and "b".
    if (i > start) args.emplace_back(parameter.substr(start, i - start));
  }
  return args;
}

StartProgramResult Start_Program(const std::filesystem::path& program,
                                 const std::string& parameter, bool hidden,
                                 std::chrono::milliseconds limit,
                                 const std::function<void()>& pump) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kStep = std::chrono::milliseconds(10);

  StartProgramResult result;
  detail::SpawnedProcess process;
  if (!detail::spawn_process(program, parameter, hidden, process)) return result;
  result.started = true;
  result.processId = process.id;

  const auto start = Clock::now();
  for (;;) {
    if (detail::process_has_ended(process)) {
      result.ended = true;
      result.exitCode = process.exitCode;
      std::this_thread::sleep_for(kStep);
      break;
    }
    // The end is checked before the limit, so a process that ended right at the limit still
    // reports its exit code. A zero limit still gets one end check.
    if (Clock::now() - start >= limit) break;
    if (pump) pump();
    std::this_thread::sleep_for(kStep);
  }
  detail::release_process(process, result.ended);
  return result;
}

}  // namespace tq520
