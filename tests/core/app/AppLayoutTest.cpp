// Where the program keeps its files: beside the executable, or in the user's folders
// when installed or run from a folder the user cannot write; the user's languages over
// the shipped ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app/AppLayout.hpp"
#include "core/app/AppState.hpp"
#include "core/app/Settings.hpp"
#include "core/update/UpdaterFile.hpp"
#include "support/TempDir.hpp"

namespace tq520 {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& f) {
  fs::create_directories(f.parent_path());
  test::write_file(f, "x");
}

}  // namespace

TEST(AppLayout, TheOneDecision) {
  test::TempDir dir;
  const fs::path root = dir.path();
  const UserFolders user{root / "home" / ".config" / "tq520", root / "home" / ".local" / "share" / "tq520"};
  // An installed prefix: bin, share/tq520, libexec/tq520 with the updater.
  fs::create_directories(root / "usr" / "bin");
  fs::create_directories(root / "usr" / "share" / "tq520" / "LANGUAGE");
  touch(update::updater_program(root / "usr" / "libexec" / "tq520"));
  // A prefix without the updater in libexec, and a folder called bin that is no prefix.
  fs::create_directories(root / "opt" / "bin");
  fs::create_directories(root / "opt" / "share" / "tq520");
  fs::create_directories(root / "build" / "bin");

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
    // Nothing the program creates lies under an installed prefix.
    if (c.installed) {
      for (const fs::path& own : l.ownFolders())
        EXPECT_EQ(own.string().rfind((root / "home").string(), 0), 0u) << own;
    }
  }
}

// The start of an installed program makes the user's folders and writes nothing else.
TEST(AppLayout, FoldersOfAnInstalledStart) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "usr" / "bin");
  fs::create_directories(dir.path() / "usr" / "share" / "tq520" / "LANGUAGE");
  const UserFolders user{dir.path() / "cfg" / "tq520", dir.path() / "data" / "tq520"};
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
