#pragma once
// What the update dialog reports once the updater returned: that it finished, that it
// failed (its exit code and where its log is), that it is still running at the wait's
// limit, or that it could not be started.
#include <chrono>
#include <filesystem>

#include "core/text/Message.hpp"
#include "core/platform/Process.hpp"

namespace tq520::update {

// Texts of the update dialog's status line.
inline constexpr int kTextUpdating = 1638;         // "Updating the device…"
inline constexpr int kTextUpdateFinished = 1639;   // "The update has finished."
inline constexpr int kTextUpdateFailed = 1640;     // exit code %d, then the log's path
inline constexpr int kTextStillRunning = 1641;     // still running after %d s
inline constexpr int kTextNotStarted = 1642;       // then the program's path

// ExeDir/Ethernet_Update.log: the updater writes its report beside itself.
std::filesystem::path updater_log_file(const std::filesystem::path& exeDir);

struct UpdaterOutcome {
  Message message;
  std::filesystem::path file;  // shown after the message: the log or the program; may be empty
  bool failed = false;         // anything but a finished update
};

// What the update dialog says after the updater in exeDir ran (or did not start).
UpdaterOutcome updater_outcome(const StartProgramResult& result, const std::filesystem::path& exeDir,
                               std::chrono::milliseconds limit);
// The same for an updater program whose parameter file and log are in folder.
UpdaterOutcome updater_outcome(const StartProgramResult& result, const std::filesystem::path& program,
                               const std::filesystem::path& folder, std::chrono::milliseconds limit);

}  // namespace tq520::update
