#pragma once
// The configurator's own settings file (Vantor.xml beside the executable), the
// folder layout around the executable and the paths of a configuration's files.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/app/AppState.hpp"

namespace tq520 {

inline constexpr const char* kSettingsFileName = "Vantor.xml";

// Sets ExeDir, MasterDir, ProjectsDir and LanguageDir from the executable's folder
// (everything beside it), or from a layout decided by decide_layout.
void Set_Folders(AppState& app, const std::filesystem::path& exeDir);
void Set_Folders(AppState& app, const std::filesystem::path& exeDir, const AppLayout& layout);

// Creates the layout's own folders (MASTER, PROJECTS, LANGUAGE, and when installed the
// user's data folder) when missing; a failure is ignored, later file operations in them
// fail by themselves.
void Create_Folders(const AppState& app);

enum class SettingsSource {
  Defaults,   // no settings file
  File,       // read from the file (missing values took their defaults)
  Malformed,  // the file exists but could not be read as XML: defaults
};

// Reads the settings file into settings. Every value is read on its own; a missing
// value keeps its default, a flag is on only for the text "1". A file that is not
// well-formed gives the defaults.
SettingsSource Read_Settings(const std::filesystem::path& file, AppSettings& settings);

// The settings document, exactly as Save_Setting writes it.
std::string settings_xml(const AppSettings& settings);

// Writes the settings file as a whole, atomically. Returns false with a readable
// reason in error when it cannot be written; the old file is then left as it was.
bool Save_Setting(const AppSettings& settings, const std::filesystem::path& file,
                  std::string* error = nullptr);

// File names kept in a configuration, in their fixed order.
extern const std::array<const char*, ProjectFilePaths::kCount> kProjectFileNames;

// Rebuilds every configuration file path from projectDir (also when it is empty;
// the paths are then unused because no step runs without a configuration).
void Set_Files(ProjectFilePaths& files, const std::filesystem::path& projectDir);

}  // namespace tq520
