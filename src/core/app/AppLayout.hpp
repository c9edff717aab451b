#pragma once
// Where the program keeps its files. Two layouts, one decision:
// - beside the executable (the build tree, or a portable folder the user unpacked): the
//   settings file, MASTER, PROJECTS, LANGUAGE and the updater with its parameter file
//   all sit in the executable's folder, as they always have;
// - installed (the executable in <prefix>/bin with <prefix>/share/tq520 present), or run
//   from a folder the user cannot write: the settings in the user's configuration
//   folder, MASTER and PROJECTS (and the updater's parameter file and log) in the user's
//   data folder, the shipped languages read from <prefix>/share/tq520/LANGUAGE (or the
//   executable's LANGUAGE) and the user's own from LANGUAGE in the data folder, which
//   win over shipped ones of the same name; the updater from <prefix>/libexec/tq520 or
//   beside the executable. Nothing is written under the prefix.
#include <filesystem>
#include <string>
#include <vector>

namespace tq520 {

// The per-user places the window system's standard paths give for this program.
struct UserFolders {
  std::filesystem::path config;  // e.g. ~/.config/tq520
  std::filesystem::path data;    // e.g. ~/.local/share/tq520
};

struct AppLayout {
  bool installed = false;  // the per-user places are used
  std::filesystem::path settingsFile;
  std::filesystem::path masterDir, projectsDir;
  std::filesystem::path languageDir;      // the shipped languages
  std::filesystem::path userLanguageDir;  // the user's own (empty beside the executable)
  std::filesystem::path updaterProgram;
  std::filesystem::path updaterFolder;    // where its parameter file and its log go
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

// The folder a language's files are read from: the user's own folder when it holds
// <name>.lng, else the shipped one.
std::filesystem::path language_folder(const AppLayout& layout, const std::string& name);
// The language files of both folders (".lng" names), each once, in name order.
std::vector<std::string> language_files(const AppLayout& layout);

}  // namespace tq520
