#pragma once
// Names and places of executables on this operating system, and whether the
// program runs in a graphical session.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tq520 {

// The file name of a program called base here: base + ".exe" on Windows, base elsewhere.
std::string executable_file_name(std::string_view base);

// The full path of the running program's executable (empty when it cannot be told).
std::filesystem::path current_executable_path();

// True when windows can be shown: always on Windows; elsewhere when an X11 or Wayland
// display is named in the environment.
bool graphical_session_available();

// The display servers the environment names for windows, the one to try first first:
// "wayland" (WAYLAND_DISPLAY) and "x11" (DISPLAY). None on Windows, whatever the
// environment says: windows go to the system's own desktop there, while Wine and the X
// servers used beside WSL set DISPLAY for every program.
std::vector<std::string> display_servers_named();

// Makes standard output and standard error pass their bytes on unchanged. Windows would
// otherwise write each "\n" as "\r\n", and a report or language file printed there
// would differ from the same one printed elsewhere. Elsewhere there is nothing to do.
void use_binary_standard_streams();

// The program's arguments (argv[0] first) as UTF-8. On Windows they are read from the
// wide command line, so text outside the process code page arrives whole; elsewhere they
// are argv as given.
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace tq520
