#pragma once
// Where the program keeps its files. Three layouts, one decision (decide_layout):
// - installed, which an installer says by what it leaves beside the program: the Windows
//   installer's marker file (kInstalledMarker) in the executable's folder, or the
//   Debian package's <prefix>/share/tq520 beside <prefix>/bin. The settings go to the
//   user's settings folder, MASTER, PROJECTS (and the updater's parameter file and log)
//   to the user's data folder; the shipped languages are read from
//   <prefix>/share/tq520/LANGUAGE (or the executable's LANGUAGE) and the user's own
//   from LANGUAGE in the data folder, which win over shipped ones of the same name; the
//   updater from <prefix>/libexec/tq520 or beside the executable. Nothing is written
//   into the program's folder.
// - beside the executable (the build tree, or a portable folder the user unpacked): the
//   settings file, MASTER, PROJECTS, LANGUAGE and the updater with its parameter file
//   all sit in the executable's folder, as they always have;
// - moved: a portable folder the user cannot write (unpacked under Program Files). The
//   files go where an installed program keeps them, or to the folder the system names
//   for this case (UserFolders::moved); the configurations left beside the program are
//   offered for copying there once (projects_to_offer).
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tq520 {

// The marker file the Windows installer writes beside the program.
inline constexpr const char* kInstalledMarker = "tq520-installed.txt";

// The per-user places the window system's standard paths give for this program.
struct UserFolders {
  std::filesystem::path config;  // settings: ~/.config/tq520; %APPDATA%\TQ520
  std::filesystem::path data;    // projects: ~/.local/share/tq520; Documents\TQ520
  // Settings and data of a portable folder the user cannot write (%LOCALAPPDATA%\tq520);
  // empty: config and data as for an installed program.
  std::filesystem::path moved;
};

struct AppLayout {
  bool installed = false;  // the per-user places are used (installed or moved)
  bool moved = false;      // a portable folder that could not be written
  std::filesystem::path settingsFile;
  std::filesystem::path masterDir, projectsDir;
  std::filesystem::path languageDir;      // the shipped languages
  std::filesystem::path userLanguageDir;  // the user's own (empty beside the executable)
  std::filesystem::path updaterProgram;
  std::filesystem::path updaterFolder;    // where its parameter file and its log go
  std::filesystem::path besideProgram;    // moved: the PROJECTS folder beside the program
  // The folders the program creates at its start when they are missing.
  std::vector<std::filesystem::path> ownFolders() const;
};

// The layout beside an executable folder.
AppLayout portable_layout(const std::filesystem::path& exeDir);
// The one decision: which layout the executable in exeDir uses. The second form is
// told whether the executable's folder can be written instead of trying it.
AppLayout decide_layout(const std::filesystem::path& exeDir, const UserFolders& user);
AppLayout decide_layout(const std::filesystem::path& exeDir, const UserFolders& user,
                        bool exeDirWritable);

// Whether a file can be made in the folder (tried by making and removing one).
bool folder_writable(const std::filesystem::path& dir);

// Whether an installer put the program in exeDir (the first part of decide_layout).
bool installed_program(const std::filesystem::path& exeDir);

// The configurations beside a moved program (in its own PROJECTS folder) that are not
// in the folder the program now uses, when they were not offered before; empty for
// every other layout.
std::vector<std::string> projects_to_offer(const AppLayout& layout);
// Notes that the configurations beside the program were offered, so they are not
// offered again at the next start. False when the note cannot be written.
bool mark_projects_offered(const AppLayout& layout);

struct ProjectCopy {
  std::vector<std::string> copied;
  std::vector<std::string> existing;  // not copied: one of that name is there already
  // Not copied: the copy failed, with the system's reason (nothing half-copied stays).
  std::vector<std::pair<std::string, std::string>> failed;
};
// Copies the named configuration folders from one PROJECTS folder to another; an
// existing configuration is never replaced.
ProjectCopy copy_projects(const std::filesystem::path& from, const std::filesystem::path& to,
                          const std::vector<std::string>& names);

// The folder a language's files are read from: the user's own folder when it holds
// <name>.lng, else the shipped one.
std::filesystem::path language_folder(const AppLayout& layout, const std::string& name);
// The language files of both folders (".lng" names), each once, in name order.
std::vector<std::string> language_files(const AppLayout& layout);

}  // namespace tq520
