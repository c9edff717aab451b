/*
 * Decides where the program keeps its settings, configurations, languages and updater, and carries
 * out what follows from that choice. decide_layout first asks installed_program (the installer's
 * marker file or a package prefix) and whether the executable's folder can be written. Only a
 * folder that is not installed and is writable gets portable_layout; every other case uses the
 * per-user folders, with moved set when the folder merely could not be written. For a moved
 * layout, projects_to_offer and mark_projects_offered share a note file next to PROJECTS, so the
 * configurations beside the program are offered once, and copy_projects copies the chosen ones
 * without replacing any. language_folder and language_files combine the shipped language folder
 * with the user's own.
 */
#include "core/app/AppLayout.hpp"

#include <algorithm>
#include <fstream>
#include <random>

#include "core/app/LanguageList.hpp"
#include "core/app/Project.hpp"
#include "core/app/Settings.hpp"
#include "core/platform/Executable.hpp"
#include "core/update/UpdaterFile.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520 {

namespace fs = std::filesystem;

std::vector<fs::path> AppLayout::ownFolders() const {
  // Only one language folder is created. In the per-user layouts it is the user's own, because the
  // shipped one is only read there; beside the executable it is its LANGUAGE.
  std::vector<fs::path> dirs = {masterDir, projectsDir, installed ? userLanguageDir : languageDir};
  if (installed) {
    dirs.push_back(updaterFolder);
    // The settings file's folder is the config folder, which can differ from the data folder and
    // so needs its own entry.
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
  // A random suffix keeps two runs at once from testing with, or removing, the same probe file.
  const fs::path probe = dir / (".tq520-write-test-" + std::to_string(seed()));
  { std::ofstream(probe, std::ios::binary) << ""; }
  std::error_code ec;
  const bool made = fs::exists(probe, ec);
  // The result is only whether the file appeared; a failed removal does not change it.
  fs::remove(probe, ec);
  return made;
}

AppLayout decide_layout(const fs::path& exeDir, const UserFolders& user) {
  return decide_layout(exeDir, user, folder_writable(exeDir));
}

namespace {

// The Debian package: the program in <prefix>/bin beside <prefix>/share/tq520.
bool package_prefix(const fs::path& exeDir) {
  std::error_code ec;
  // For example, /usr/bin with /usr/share/tq520 present gives true, while /opt/tq520 gives false
  // because its last part is not "bin".
  return exeDir.filename() == "bin" && fs::is_directory(exeDir.parent_path() / "share" / "tq520", ec);
}

}  // namespace

bool installed_program(const fs::path& exeDir) {
  std::error_code ec;
  return fs::is_regular_file(exeDir / kInstalledMarker, ec) || package_prefix(exeDir);
}

AppLayout decide_layout(const fs::path& exeDir, const UserFolders& user, bool exeDirWritable) {
  // Installed is what an installer left beside the program, never a guess from the
  // folder's permissions: an installed program keeps its data in the user's folders
  // even where the user can write its folder (a per-user install can).
  const bool installed = installed_program(exeDir);
  // The portable layout needs both conditions: no sign of an installer and a folder that can be
  // written.
  if (!installed && exeDirWritable) return portable_layout(exeDir);
  AppLayout l;
  l.installed = true;
  // Moved means the folder is not installed and only failed the write test.
  l.moved = !installed;
  // Only a moved layout uses user.moved, and only when the system gave one. An installed program
  // always uses config and data.
  const fs::path config = l.moved && !user.moved.empty() ? user.moved : user.config;
  const fs::path data = l.moved && !user.moved.empty() ? user.moved : user.data;
  l.settingsFile = config / kSettingsFileName;
  l.masterDir = data / "MASTER";
  l.projectsDir = data / "PROJECTS";
  const fs::path prefix = exeDir.parent_path();
  const bool package = package_prefix(exeDir);
  l.languageDir = package ? prefix / "share" / "tq520" / "LANGUAGE" : exeDir / "LANGUAGE";
  l.userLanguageDir = data / "LANGUAGE";
  std::error_code ec;
  const fs::path libexec = update::updater_program(prefix / "libexec" / "tq520");
  // The libexec updater is used only for the package layout and only when it exists; otherwise the
  // one beside the executable is used.
  l.updaterProgram = package && fs::exists(libexec, ec) ? libexec : update::updater_program(exeDir);
  l.updaterFolder = data;
  // Only moved layouts set besideProgram, and both projects_to_offer and mark_projects_offered
  // return early while it is empty.
  if (l.moved) l.besideProgram = exeDir / "PROJECTS";
  return l;
}

namespace {

// The note of the program folders whose configurations were offered, one a line.
fs::path offered_note(const AppLayout& layout) {
  // The note sits in the data folder, the parent of PROJECTS, so it stays with the configurations
  // it describes.
  return layout.projectsDir.parent_path() / "offered-projects.txt";
}

std::vector<std::string> offered_folders(const AppLayout& layout) {
  std::vector<std::string> lines;
  std::ifstream in(offered_note(layout), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    // A trailing CR is stripped so that a note with CRLF line ends still compares equal to
    // path_utf8 output.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::vector<std::string> projects_to_offer(const AppLayout& layout) {
  if (!layout.moved || layout.besideProgram.empty()) return {};
  const std::vector<std::string> done = offered_folders(layout);
  // The folder is compared as exact UTF-8 text with each noted line. Once it is listed, nothing is
  // offered again.
  if (std::find(done.begin(), done.end(), path_utf8(layout.besideProgram)) != done.end()) return {};
  std::vector<std::string> names;
  std::error_code ec;
  for (std::string& name : Load_Existing_Configuration(layout.besideProgram))
    if (!fs::exists(layout.projectsDir / utf8_path(name), ec)) names.push_back(std::move(name));
  std::sort(names.begin(), names.end());
  return names;
}

bool mark_projects_offered(const AppLayout& layout) {
  // Other layouts have nothing to note, so they count as success.
  if (!layout.moved || layout.besideProgram.empty()) return true;
  std::string text;
  // The whole note is rewritten, the earlier lines followed by this folder, with one atomic write.
  for (const std::string& line : offered_folders(layout)) text += line + "\n";
  text += path_utf8(layout.besideProgram) + "\n";
  std::error_code ec;
  fs::create_directories(offered_note(layout).parent_path(), ec);
  return write_file_atomic(offered_note(layout), text);
}

ProjectCopy copy_projects(const fs::path& from, const fs::path& to, const std::vector<std::string>& names) {
  ProjectCopy result;
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const std::string& name : names) {
    const fs::path source = from / utf8_path(name), target = to / utf8_path(name);
    // An existing target is listed under existing and never touched.
    if (fs::exists(target, ec)) {
      result.existing.push_back(name);
      continue;
    }
    // Copied under a temporary name and renamed when whole, so a failed copy leaves no
    // half configuration that would look like a real one.
    const fs::path partial = to / utf8_path("." + name + ".copying");
    // A leftover partial copy from an earlier failed run is removed first, so the copy starts from
    // nothing.
    fs::remove_all(partial, ec);
    ec.clear();
    fs::copy(source, partial, fs::copy_options::recursive, ec);
    // The rename runs only after a successful copy. Either failure leaves ec set for the cleanup
    // below.
    if (!ec) fs::rename(partial, target, ec);
    if (ec) {
      std::error_code ignored;
      fs::remove_all(partial, ignored);
      result.failed.emplace_back(name, ec.message());
      continue;
    }
    result.copied.push_back(name);
  }
  return result;
}

fs::path language_folder(const AppLayout& layout, const std::string& name) {
  std::error_code ec;
  // The user's folder wins only when it holds this very <name>.lng; otherwise the shipped folder
  // is used, even if the user's folder holds other languages.
  if (!layout.userLanguageDir.empty() &&
      fs::is_regular_file(layout.userLanguageDir / utf8_path(name + ".lng"), ec))
    return layout.userLanguageDir;
  return layout.languageDir;
}

std::vector<std::string> language_files(const AppLayout& layout) {
  std::vector<std::string> names;
  // The shipped folder is read before the user's, and a name found in both is kept once.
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
