#pragma once
// What the stand-in updater has to say about one run: the checks of the parameter
// file and of every image, and what a real updater would transfer.
#include <filesystem>
#include <string>

namespace tq520::updater {

enum ExitCode : int {
  kExitOk = 0,
  kExitParameterFile = 2,  // missing, not well-formed, or of the wrong structure
  kExitImageFile = 3,      // an operation's file is missing, unreadable or empty
};

struct Report {
  int exitCode = kExitOk;
  std::string text;  // the whole report, lines ending in '\n'
};

// Reads folder/Ethernet_Update.xml and checks every operation's file.
Report make_report(const std::filesystem::path& folder);

}  // namespace tq520::updater
