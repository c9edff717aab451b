// Stand-in for the updater program Ethernet_Update. It reads Ethernet_Update.xml from
// its own folder (or, for an installed configurator whose updater sits in a folder the
// user cannot write, from the folder TQ520_UPDATER_FOLDER names), checks it and every
// file it names, and reports what a real updater would transfer, on standard output, in
// Ethernet_Update.log beside the parameter file and, in a graphical session, in a small
// window. It sends nothing to the device.
//
// Exit codes: 0 all checked; 2 parameter file missing or malformed; 3 an image file
// missing, unreadable or empty. --no-window (or TQ520_UPDATER_NO_WINDOW set) never
// opens the window; TQ520_UPDATER_WINDOW_MS closes it by itself after that many ms.
// On Windows it is a window program: no console opens when the configurator starts it,
// and its output reaches those who start it with their own output handles.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string_view>

#include "core/app/BuildVersion.hpp"
#include "core/platform/Executable.hpp"
#include "core/util/FileUtil.hpp"
#include "updater/Report.hpp"
#include "updater/ReportWindow.hpp"

namespace {

bool window_wanted(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--no-window") return false;
  if (const char* v = std::getenv("TQ520_UPDATER_NO_WINDOW"); v && *v) return false;
  // Platforms that draw nowhere: a window there would wait forever for its close.
  if (const char* qpa = std::getenv("QT_QPA_PLATFORM")) {
    const std::string_view p(qpa);
    if (p.starts_with("offscreen") || p.starts_with("minimal")) return false;
  }
  return tq520::graphical_session_available();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--version") {
      std::cout << "Ethernet_Update (stand-in) " << tq520::kPackageVersion << "\n";
      return 0;
    }
  // The report on standard output is the same bytes as in the log.
  tq520::use_binary_standard_streams();
  std::filesystem::path self = tq520::current_executable_path();
  if (self.empty() && argc > 0) self = std::filesystem::absolute(argv[0]);
  std::filesystem::path folder = self.parent_path();
  if (const char* given = std::getenv("TQ520_UPDATER_FOLDER"); given && *given)
    folder = tq520::utf8_path(given);

  const tq520::updater::Report report = tq520::updater::make_report(folder);
  (report.exitCode == 0 ? std::cout : std::cerr) << report.text << std::flush;

  const std::filesystem::path logFile = folder / "Ethernet_Update.log";
  std::ofstream log(logFile, std::ios::binary | std::ios::trunc);
  log << report.text << "Exit code: " << report.exitCode << "\n";
  if (!log.flush()) std::cerr << "Ethernet_Update: the log file could not be written\n";
  log.close();

  if (window_wanted(argc, argv))
    tq520::updater::show_report_window(argc, argv, report.text, report.exitCode != 0);
  return report.exitCode;
}
