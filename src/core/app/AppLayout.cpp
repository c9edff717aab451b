#include "core/app/AppLayout.hpp"

#include <algorithm>
#include <fstream>
#include <random>

#include "core/app/LanguageList.hpp"
#include "core/app/Settings.hpp"
#include "core/platform/Executable.hpp"
#include "core/update/UpdaterFile.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520 {

namespace fs = std::filesystem;

std::vector<fs::path> AppLayout::ownFolders() const {
  std::vector<fs::path> dirs = {masterDir, projectsDir, installed ? userLanguageDir : languageDir};
  if (installed) {
    dirs.push_back(updaterFolder);
    dirs.push_back(settingsFile.parent_path());
  }
  return dirs;
}

AppLayout portable_layout(const fs::path& exeDir) {
  AppLayout l;
  l.settingsFile = exeDir / kSettingsFileName;
  l.masterDir = exeDir / "MASTER";
  l.projectsDir = exeDir / "PROJECTS";
  l.languageDir = exeDir / "LANGUAGE";
  l.updaterProgram = update::updater_program(exeDir);
  l.updaterFolder = exeDir;
  return l;
}

bool folder_writable(const fs::path& dir) {
  std::random_device seed;
  const fs::path probe = dir / (".tq520-write-test-" + std::to_string(seed()));
  { std::ofstream(probe, std::ios::binary) << ""; }
  std::error_code ec;
  const bool made = fs::exists(probe, ec);
  fs::remove(probe, ec);
  return made;
}

AppLayout decide_layout(const fs::path& exeDir, const UserFolders& user) {
  return decide_layout(exeDir, user, folder_writable(exeDir));
}

AppLayout decide_layout(const fs::path& exeDir, const UserFolders& user, bool exeDirWritable) {
  const fs::path prefix = exeDir.parent_path();
  std::error_code ec;
  const bool installed = exeDir.filename() == "bin" && fs::is_directory(prefix / "share" / "tq520", ec);
  if (!installed && exeDirWritable) return portable_layout(exeDir);
  AppLayout l;
  l.installed = true;
  l.settingsFile = user.config / kSettingsFileName;
  l.masterDir = user.data / "MASTER";
  l.projectsDir = user.data / "PROJECTS";
  l.languageDir = installed ? prefix / "share" / "tq520" / "LANGUAGE" : exeDir / "LANGUAGE";
  l.userLanguageDir = user.data / "LANGUAGE";
  const fs::path libexec = update::updater_program(prefix / "libexec" / "tq520");
  l.updaterProgram = installed && fs::exists(libexec, ec) ? libexec : update::updater_program(exeDir);
  l.updaterFolder = user.data;
  return l;
}

fs::path language_folder(const AppLayout& layout, const std::string& name) {
  std::error_code ec;
  if (!layout.userLanguageDir.empty() &&
      fs::is_regular_file(layout.userLanguageDir / utf8_path(name + ".lng"), ec))
    return layout.userLanguageDir;
  return layout.languageDir;
}

std::vector<std::string> language_files(const AppLayout& layout) {
  std::vector<std::string> names;
  for (const fs::path* dir : {&layout.languageDir, &layout.userLanguageDir})
    if (!dir->empty())
      for (std::string& n : List_Language_Files(*dir))
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
  // In the order of one folder's list: by name, any case.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return to_upper_ascii(a) < to_upper_ascii(b);
  });
  return names;
}

}  // namespace tq520
