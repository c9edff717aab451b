#pragma once
// The active configuration: a folder below PROJECTS whose name is the configuration's
// name. Creating, opening and choosing one at start-up; no name may reach outside
// PROJECTS.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/AppState.hpp"
#include "core/util/FileUtil.hpp"

namespace tq520 {

// True when name can only ever name a folder directly below PROJECTS: not empty,
// not "." or "..", without a path separator ('/' or '\\' on every platform), a drive
// colon or a NUL character.
bool is_safe_project_name(std::string_view name);

// Start-up: ProjectDir := PROJECTS/ProjectName when the name is safe and that folder
// exists, else empty (the name itself is kept and written back unchanged). Then
// rebuilds the file paths.
void Activate_Project_At_Start(AppState& app);

// Text-table indices of the new configuration errors.
inline constexpr int kTextNameProjectInvalid = 105;  // refused name
inline constexpr int kTextNameProjectExists = 106;   // folder already exists
inline constexpr int kTextNameProjectEmpty = 107;    // empty name
// Where the configurations are kept, and the copy of those left beside a moved program.
inline constexpr int kTextProjectsKeptIn = 3625;
inline constexpr int kTextProjectsMoved = 3626;
inline constexpr int kTextCopyProjects = 3627;
inline constexpr int kTextProjectsCopied = 3628;
inline constexpr int kTextProjectsExisting = 3629;
inline constexpr int kTextProjectNotCopied = 3630;

// Creates PROJECTS/name and its bin folder and makes it the active configuration.
// Returns 0, or the text index of the error (107 empty, 105 refused, 106 exists);
// on an error nothing is created and the active configuration is unchanged.
int Create_New_Project(AppState& app, std::string_view name);

// Makes name the active configuration (an empty or unsafe name: none open).
void Open_Project(AppState& app, std::string_view name);

// Names of the folders directly below projectsDir, in listing order; files skipped.
std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projectsDir);

// Position of name in names, letter case ignored (ASCII), or -1. An entry that matches
// exactly is preferred to one that differs only in letter case.
int Search_Open_Conf(const std::vector<std::string>& names, std::string_view name);

// The active configuration's folder name, empty when none is open.
std::string active_configuration_name(const AppState& app);

}  // namespace tq520
