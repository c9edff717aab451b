#include "core/app/Project.hpp"

#include <algorithm>
#include <system_error>

#include "core/app/Settings.hpp"
#include "core/util/TemporaryFiles.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520 {

namespace fs = std::filesystem;

bool is_safe_project_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A name that is not UTF-8 (from a damaged settings file) names no folder, and on
  // Windows cannot even be made a path.
  if (!is_utf8(name)) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

namespace {
fs::path project_dir_for(const AppState& app, std::string_view name) {
  if (!is_safe_project_name(name)) return {};
  return app.projectsDir / utf8_path(name);
}
}  // namespace

// Also removes the temporary files that interrupted saves of an earlier run left beside
// the settings file and the configuration's files.
void Activate_Project_At_Start(AppState& app) {
  const fs::path dir = project_dir_for(app, app.settings.projectName);
  std::error_code ec;
  app.projectDir = (!dir.empty() && fs::is_directory(dir, ec)) ? dir : fs::path();
  Set_Files(app.files, app.projectDir);
  // What a save interrupted in an earlier run left beside the files the program saves.
  remove_stale_temporaries(app.layout.settingsFile);
  if (!app.projectDir.empty()) {
    for (const fs::path& file : {app.files.parGen(), app.files.loRaWANGateway(),
                                 app.files.modbusTCPMSetAccess(), app.projectDir / "bin" / "bank1.bin",
                                 app.projectDir / "bin" / "bank2.bin"})
      remove_stale_temporaries(file);
  }
}

int Create_New_Project(AppState& app, std::string_view name) {
  if (name.empty()) return kTextNameProjectEmpty;
  // Windows drops a trailing dot or space from a folder name ("Plant." makes "Plant"),
  // so the folder would not be the configuration the window names; such a name is
  // refused on every system, so that configurations move between them unchanged.
  if (name.back() == '.' || name.back() == ' ') return kTextNameProjectInvalid;
  const fs::path dir = project_dir_for(app, name);
  if (dir.empty()) return kTextNameProjectInvalid;
  std::error_code ec;
  // An existing folder is text 106; a file or anything else of that name makes the
  // creation below fail with text 105.
  if (fs::is_directory(dir, ec)) return kTextNameProjectExists;
  if (!fs::create_directory(dir, ec)) {
    if (!ec) return kTextNameProjectExists;  // appeared in the meantime
    return kTextNameProjectInvalid;
  }
  fs::create_directories(dir / "bin", ec);
  app.settings.projectName = std::string(name);
  app.projectDir = dir;
  Set_Files(app.files, app.projectDir);
  return 0;
}

void Open_Project(AppState& app, std::string_view name) {
  app.settings.projectName = std::string(name);
  app.projectDir = project_dir_for(app, name);
  Set_Files(app.files, app.projectDir);
}

std::vector<std::string> Load_Existing_Configuration(const fs::path& projectsDir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(projectsDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (it->is_directory(sec)) names.push_back(path_utf8(it->path().filename()));
  }
  // By name, letter case ignored (the system lists folders in no promised order); names
  // that differ only in case keep one order too.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = to_upper_ascii(a), ub = to_upper_ascii(b);
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

int Search_Open_Conf(const std::vector<std::string>& names, std::string_view name) {
  // Where folder names differ only in letter case (a file system that tells them
  // apart), the active configuration's own folder wins over a namesake listed earlier:
  // otherwise OK in the open dialog would switch to the other configuration.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (equals_ignore_case_ascii(names[i], name)) return static_cast<int>(i);
  return -1;
}

std::string active_configuration_name(const AppState& app) {
  if (app.projectDir.empty()) return {};
  return path_utf8(app.projectDir.filename());
}

}  // namespace tq520
