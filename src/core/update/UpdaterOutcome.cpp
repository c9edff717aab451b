/*
 * Turns a StartProgramResult into the update dialog's status, checking in order: not started (with
 * the program's path), still running at the limit (in seconds), a nonzero exit code (with the
 * log's path), or otherwise finished. The first overload derives the program from exeDir and uses
 * exeDir as the log folder.
 */
#include "core/update/UpdaterOutcome.hpp"

#include "core/update/UpdaterFile.hpp"

namespace tq520::update {

std::filesystem::path updater_log_file(const std::filesystem::path& exeDir) {
  // The log sits beside the updater, named after kUpdaterName.
  return exeDir / (std::string(kUpdaterName) + ".log");
}

UpdaterOutcome updater_outcome(const StartProgramResult& result, const std::filesystem::path& exeDir,
                               std::chrono::milliseconds limit) {
  return updater_outcome(result, updater_program(exeDir), exeDir, limit);
}

UpdaterOutcome updater_outcome(const StartProgramResult& result, const std::filesystem::path& program,
                               const std::filesystem::path& folder, std::chrono::milliseconds limit) {
  UpdaterOutcome o;
  if (!result.started) {
    o.message = {kTextNotStarted, {}};
    o.file = program;
    o.failed = true;
  } else if (!result.ended) {
    // Whole seconds, rounded up, so a limit below one second does not read "0 s".
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
    o.message = {kTextStillRunning, {static_cast<std::int64_t>(seconds)}};
    o.failed = true;
  } else if (result.exitCode != 0) {
    o.message = {kTextUpdateFailed, {result.exitCode}};
    o.file = updater_log_file(folder);
    o.failed = true;
  } else {
    o.message = {kTextUpdateFinished, {}};
  }
  return o;
}

}  // namespace tq520::update
