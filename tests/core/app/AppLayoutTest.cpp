// Where the program keeps its files: beside the executable, or in the user's folders
// when installed or run from a folder the user cannot write; the user's languages over
// the shipped ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/app/AppLayout.hpp"
#include "core/app/AppState.hpp"
#include "core/app/Project.hpp"
#include "core/app/Settings.hpp"
#include "core/update/UpdaterFile.hpp"
#include "support/TempDir.hpp"

namespace tq520 {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& f, std::string_view bytes) {
  fs::create_directories(f.parent_path());
  test::write_file(f, bytes);
}
void touch(const fs::path& f) { put(f, "x"); }

}  // namespace

TEST(AppLayout, TheOneDecision) {
  test::TempDir dir;
  const fs::path root = dir.path();
  const UserFolders user{root / "home" / ".config" / "tq520", root / "home" / ".local" / "share" / "tq520", {}};
  // An installed prefix: bin, share/tq520, libexec/tq520 with the updater.
  fs::create_directories(root / "usr" / "bin");
  fs::create_directories(root / "usr" / "share" / "tq520" / "LANGUAGE");
  touch(update::updater_program(root / "usr" / "libexec" / "tq520"));
  // A prefix without the updater in libexec, and a folder called bin that is no prefix.
  fs::create_directories(root / "opt" / "bin");
  fs::create_directories(root / "opt" / "share" / "tq520");
  fs::create_directories(root / "build" / "bin");
  // What the Windows installer leaves: its marker beside the program.
  touch(root / "Programs" / "TQ520" / kInstalledMarker);
  // A folder holding the marker's name as a folder is no installed program.
  fs::create_directories(root / "fake" / kInstalledMarker);
  const fs::path programs = root / "Programs" / "TQ520";

  const struct {
    const char* what;
    fs::path exeDir;
    bool writable;
    bool installed;
    fs::path settings, projects, languages, userLanguages, updater, updaterFolder;
  } cases[] = {
      {"build tree", root / "build" / "bin", true, false, root / "build" / "bin" / "Vantor.xml",
       root / "build" / "bin" / "PROJECTS", root / "build" / "bin" / "LANGUAGE", {},
       update::updater_program(root / "build" / "bin"), root / "build" / "bin"},
      {"portable folder", root / "portable", true, false, root / "portable" / "Vantor.xml",
       root / "portable" / "PROJECTS", root / "portable" / "LANGUAGE", {},
       update::updater_program(root / "portable"), root / "portable"},
      {"installed prefix", root / "usr" / "bin", false, true, user.config / "Vantor.xml",
       user.data / "PROJECTS", root / "usr" / "share" / "tq520" / "LANGUAGE", user.data / "LANGUAGE",
       update::updater_program(root / "usr" / "libexec" / "tq520"), user.data},
      {"installed prefix the user can write", root / "usr" / "bin", true, true, user.config / "Vantor.xml",
       user.data / "PROJECTS", root / "usr" / "share" / "tq520" / "LANGUAGE", user.data / "LANGUAGE",
       update::updater_program(root / "usr" / "libexec" / "tq520"), user.data},
      {"prefix without libexec", root / "opt" / "bin", false, true, user.config / "Vantor.xml",
       user.data / "PROJECTS", root / "opt" / "share" / "tq520" / "LANGUAGE", user.data / "LANGUAGE",
       update::updater_program(root / "opt" / "bin"), user.data},
      {"read-only portable folder", root / "portable", false, true, user.config / "Vantor.xml",
       user.data / "PROJECTS", root / "portable" / "LANGUAGE", user.data / "LANGUAGE",
       update::updater_program(root / "portable"), user.data},
      // Installed by the Windows installer: the user's folders although the user can
      // write the program's folder (a per-user install).
      {"installer's marker", programs, true, true, user.config / "Vantor.xml",
       user.data / "PROJECTS", programs / "LANGUAGE", user.data / "LANGUAGE",
       update::updater_program(programs), user.data},
      {"installer's marker, folder read-only", programs, false, true, user.config / "Vantor.xml",
       user.data / "PROJECTS", programs / "LANGUAGE", user.data / "LANGUAGE",
       update::updater_program(programs), user.data},
      {"a folder named like the marker", root / "fake", true, false, root / "fake" / "Vantor.xml",
       root / "fake" / "PROJECTS", root / "fake" / "LANGUAGE", {},
       update::updater_program(root / "fake"), root / "fake"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const AppLayout l = decide_layout(c.exeDir, user, c.writable);
    EXPECT_EQ(l.installed, c.installed);
    EXPECT_EQ(l.settingsFile, c.settings);
    EXPECT_EQ(l.projectsDir, c.projects);
    EXPECT_EQ(l.masterDir, c.projects.parent_path() / "MASTER");
    EXPECT_EQ(l.languageDir, c.languages);
    EXPECT_EQ(l.userLanguageDir, c.userLanguages);
    EXPECT_EQ(l.updaterProgram, c.updater);
    EXPECT_EQ(l.updaterFolder, c.updaterFolder);
    // Moved is a portable folder that could not be written, never an installed one.
    EXPECT_EQ(l.moved, std::string(c.what).starts_with("read-only portable"));
    EXPECT_EQ(l.besideProgram, l.moved ? c.exeDir / "PROJECTS" : fs::path());
    // Nothing the program creates lies under an installed prefix.
    if (c.installed) {
      for (const fs::path& own : l.ownFolders())
        EXPECT_EQ(own.string().rfind((root / "home").string(), 0), 0u) << own;
    }
  }
}

// Where the system names a folder of its own for a portable folder it cannot write
// (Windows: %LOCALAPPDATA%\tq520), everything goes there; an installed program still
// uses the installed places.
TEST(AppLayout, MovedFolderOfItsOwn) {
  test::TempDir dir;
  const fs::path root = dir.path();
  const UserFolders user{root / "Roaming" / "TQ520", root / "Documents" / "TQ520", root / "Local" / "tq520"};
  const AppLayout moved = decide_layout(root / "ProgramFiles", user, false);
  EXPECT_TRUE(moved.moved);
  EXPECT_EQ(moved.settingsFile, user.moved / "Vantor.xml");
  EXPECT_EQ(moved.projectsDir, user.moved / "PROJECTS");
  EXPECT_EQ(moved.masterDir, user.moved / "MASTER");
  EXPECT_EQ(moved.userLanguageDir, user.moved / "LANGUAGE");
  EXPECT_EQ(moved.updaterFolder, user.moved);

  touch(root / "Programs" / kInstalledMarker);
  const AppLayout installed = decide_layout(root / "Programs", user, false);
  EXPECT_FALSE(installed.moved);
  EXPECT_EQ(installed.settingsFile, user.config / "Vantor.xml");
  EXPECT_EQ(installed.projectsDir, user.data / "PROJECTS");
  EXPECT_EQ(installed.masterDir, user.data / "MASTER");
}

// The configurations left beside a moved program are offered once; the copy never
// replaces one of the same name and leaves nothing half-copied behind.
TEST(AppLayout, ConfigurationsBesideAMovedProgram) {
  test::TempDir dir;
  const fs::path root = dir.path();
  const UserFolders user{root / "cfg", root / "data", root / "local"};
  const fs::path exeDir = root / "ProgramFiles" / "tq520";
  const AppLayout l = decide_layout(exeDir, user, false);
  ASSERT_TRUE(l.moved);
  EXPECT_TRUE(projects_to_offer(l).empty());  // nothing beside the program

  for (const char* name : {"Plant", "Pumps", "Tank"}) touch(exeDir / "PROJECTS" / name / "ParGen.xml");
  touch(exeDir / "PROJECTS" / "notes.txt");  // a file is no configuration
  touch(exeDir / "PROJECTS" / "Plant" / "bin" / "bank1.bin");
  put(user.moved / "PROJECTS" / "Tank" / "ParGen.xml", "mine");  // already there
  EXPECT_EQ(projects_to_offer(l), (std::vector<std::string>{"Plant", "Pumps"}));

  // Every other layout offers nothing.
  EXPECT_TRUE(projects_to_offer(portable_layout(exeDir)).empty());

  const ProjectCopy copy = copy_projects(l.besideProgram, l.projectsDir, {"Plant", "Tank"});
  EXPECT_EQ(copy.copied, (std::vector<std::string>{"Plant"}));
  EXPECT_EQ(copy.existing, (std::vector<std::string>{"Tank"}));
  EXPECT_TRUE(copy.failed.empty());
  EXPECT_EQ(test::read_file(user.moved / "PROJECTS" / "Tank" / "ParGen.xml"), "mine");
  EXPECT_TRUE(fs::is_regular_file(user.moved / "PROJECTS" / "Plant" / "bin" / "bank1.bin"));
  EXPECT_TRUE(fs::is_regular_file(exeDir / "PROJECTS" / "Plant" / "ParGen.xml"));  // a copy
  EXPECT_EQ(projects_to_offer(l), (std::vector<std::string>{"Pumps"}));

  // A copy that fails (its source has gone) is named with its reason and leaves nothing.
  const ProjectCopy failed = copy_projects(l.besideProgram, l.projectsDir, {"Gone"});
  EXPECT_TRUE(failed.copied.empty());
  ASSERT_EQ(failed.failed.size(), 1u);
  EXPECT_EQ(failed.failed[0].first, "Gone");
  EXPECT_FALSE(failed.failed[0].second.empty());
  std::vector<std::string> there;
  for (const auto& e : fs::directory_iterator(l.projectsDir)) there.push_back(e.path().filename().string());
  std::sort(there.begin(), there.end());
  EXPECT_EQ(there, (std::vector<std::string>{"Plant", "Tank"}));

  // Offered once: after the note, not again, also when new ones appear beside it.
  ASSERT_TRUE(mark_projects_offered(l));
  EXPECT_TRUE(projects_to_offer(l).empty());
  touch(exeDir / "PROJECTS" / "Later" / "ParGen.xml");
  EXPECT_TRUE(projects_to_offer(l).empty());
  // Another program folder is offered on its own.
  touch(root / "Other" / "PROJECTS" / "Far" / "ParGen.xml");
  EXPECT_EQ(projects_to_offer(decide_layout(root / "Other", user, false)),
            (std::vector<std::string>{"Far"}));
}

// The start of an installed program makes the user's folders and writes nothing else.
TEST(AppLayout, FoldersOfAnInstalledStart) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "usr" / "bin");
  fs::create_directories(dir.path() / "usr" / "share" / "tq520" / "LANGUAGE");
  const UserFolders user{dir.path() / "cfg" / "tq520", dir.path() / "data" / "tq520", {}};
  AppState app;
  Set_Folders(app, dir.path() / "usr" / "bin", decide_layout(dir.path() / "usr" / "bin", user));
  Create_Folders(app);
  for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE"})
    EXPECT_TRUE(fs::is_directory(user.data / sub)) << sub;
  EXPECT_TRUE(fs::is_directory(user.config));
  EXPECT_TRUE(fs::is_empty(dir.path() / "usr" / "bin"));
  EXPECT_EQ(app.projectsDir, user.data / "PROJECTS");
}

TEST(AppLayout, WritableFolders) {
  test::TempDir dir;
  EXPECT_TRUE(folder_writable(dir.path()));
  EXPECT_TRUE(fs::is_empty(dir.path()));  // the probe is gone again
  EXPECT_FALSE(folder_writable(dir.path() / "missing"));
  const fs::path locked = dir.path() / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  std::error_code ec;
  const bool denied = !fs::exists(locked / "probe", ec) && [&] {
    test::write_file(locked / "probe", "");
    return !fs::exists(locked / "probe", ec);
  }();
  const bool writable = folder_writable(locked);
  fs::permissions(locked, fs::perms::owner_all);
  if (!denied) GTEST_SKIP() << "this user writes into folders without write permission";
  EXPECT_FALSE(writable);
}

// A language the user put in his own folder wins over the shipped one of the same name;
// the list holds each language once.
TEST(AppLayout, UserLanguagesOverShippedOnes) {
  test::TempDir dir;
  AppLayout l;
  l.languageDir = dir.path() / "shipped";
  l.userLanguageDir = dir.path() / "user";
  for (const char* f : {"English.lng", "Deutsch.lng", "Italiano.lng"}) touch(l.languageDir / f);
  for (const char* f : {"Deutsch.lng", "Klingon.lng"}) touch(l.userLanguageDir / f);
  EXPECT_EQ(language_folder(l, "Deutsch"), l.userLanguageDir);
  EXPECT_EQ(language_folder(l, "Klingon"), l.userLanguageDir);
  EXPECT_EQ(language_folder(l, "Italiano"), l.languageDir);
  EXPECT_EQ(language_folder(l, "Missing"), l.languageDir);
  EXPECT_EQ(language_files(l), (std::vector<std::string>{"Deutsch.lng", "English.lng", "Italiano.lng",
                                                         "Klingon.lng"}));
  l.userLanguageDir.clear();  // beside the executable: one folder
  EXPECT_EQ(language_folder(l, "Deutsch"), l.languageDir);
}

}  // namespace tq520
