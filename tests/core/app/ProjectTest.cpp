#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/app/Project.hpp"
#include "core/app/Settings.hpp"
#include "support/Links.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
using tq520::test::TempDir;
namespace fs = std::filesystem;

namespace {

struct ProjectFixture : ::testing::Test {
  TempDir dir;
  AppState app;
  ProjectFixture() {
    Set_Folders(app, dir.path() / "exe");
    fs::create_directories(app.exeDir);
    Create_Folders(app);
  }
  std::vector<std::string> tree() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      out.push_back(fs::relative(e.path(), dir.path()).generic_string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace

TEST_F(ProjectFixture, NewConfigurationHoldsOnlyItsBinFolderAndBecomesActive) {
  ASSERT_EQ(Create_New_Project(app, "Plant 1"), 0);
  EXPECT_EQ(app.settings.projectName, "Plant 1");
  EXPECT_EQ(app.projectDir, app.projectsDir / "Plant 1");
  EXPECT_EQ(app.files.parGen(), app.projectsDir / "Plant 1" / "ParGen.xml");
  EXPECT_TRUE(fs::is_directory(app.projectDir / "bin"));
  EXPECT_EQ(std::distance(fs::directory_iterator(app.projectDir), fs::directory_iterator()), 1);
}

TEST_F(ProjectFixture, RefusedNamesCreateNothingAndKeepTheActiveConfiguration) {
  ASSERT_EQ(Create_New_Project(app, "Open"), 0);
  tq520::test::write_file(app.projectsDir / "notes.txt", "x");
  const std::string noLink =
      tq520::test::make_symlink(app.projectsDir / "missing", app.projectsDir / "dangling");
  const auto before = tree();
  struct Case {
    std::string name;
    int text;
  } cases[] = {
      {"", 107},           {"Open", 106},       {"..", 105},        {".", 105},
      {"../escape", 105},  {"a/b", 105},        {"a\\b", 105},      {"/tmp/x", 105},
      {"C:x", 105},        {std::string("a\0b", 3), 105},
      {std::string(300, 'n'), 105},  // longer than a file name may be
      {"notes.txt", 105},            // a file, not a folder: the creation fails
      {"dangling", 105},             // a link to nothing
      // Windows drops a trailing dot or space: "Plant." would make "Plant", "Open." the
      // folder of Open; refused on every system.
      {"Plant.", 105},     {"Plant ", 105},     {"Open.", 105},     {"Open . ", 105},
  };
  for (const auto& c : cases) {
    if (c.name == "dangling" && !noLink.empty()) continue;  // skipped below
    EXPECT_EQ(Create_New_Project(app, c.name), c.text) << c.name;
    EXPECT_EQ(app.settings.projectName, "Open");
    EXPECT_EQ(app.projectDir, app.projectsDir / "Open");
  }
  EXPECT_EQ(tree(), before);
  if (!noLink.empty()) GTEST_SKIP() << "the name of a link to nothing: " << noLink;
}

TEST_F(ProjectFixture, NameIsTakenExactlyAsTyped) {
  // Blanks are part of the name; an existing folder differing only in blanks is another.
  // (Only at its end a blank is refused, like a dot there: Windows would drop them.)
  ASSERT_EQ(Create_New_Project(app, "A"), 0);
  EXPECT_EQ(Create_New_Project(app, " A"), 0);
  EXPECT_TRUE(fs::is_directory(app.projectsDir / " A"));
  EXPECT_EQ(Create_New_Project(app, "A.b c"), 0);  // inside the name they stay
  EXPECT_TRUE(fs::is_directory(app.projectsDir / "A.b c"));
}

TEST_F(ProjectFixture, StartOpensTheSettingsConfigurationOnlyInsideProjects) {
  fs::create_directories(app.projectsDir / "Kept");
  fs::create_directories(dir.path() / "outside");
#ifndef _WIN32
  // Where a folder's name may hold any bytes, one that is not UTF-8 exists and is still
  // not opened.
  fs::create_directories(app.projectsDir / std::string("Kept\xff"));
#endif
  struct Case {
    std::string name;
    bool open;
  } cases[] = {
      {"Kept", true}, {"Deleted", false}, {"", false}, {"../outside", false},
      {"..", false},  {".", false},
      // A name that is not UTF-8, from a damaged settings file: on Windows it could not
      // even be made a path.
      {"Kept\xff", false},
  };
  for (const auto& c : cases) {
    app.settings.projectName = c.name;
    Activate_Project_At_Start(app);
    EXPECT_EQ(app.projectOpen(), c.open) << c.name;
    EXPECT_EQ(app.settings.projectName, c.name);  // written back unchanged
    if (c.open) {
      EXPECT_EQ(app.projectDir, app.projectsDir / c.name);
    }
  }
}

TEST_F(ProjectFixture, OpenListsFoldersAndFindsTheActiveOneIgnoringCase) {
  for (const char* n : {"C", "b", "A", "a_2", "Plant 10", "plant 9"})
    fs::create_directories(app.projectsDir / n);
  tq520::test::write_file(app.projectsDir / "file.xml", "x");
  // Sorted as the list shows them, letter case ignored.
  const auto names = Load_Existing_Configuration(app.projectsDir);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a_2", "b", "C", "Plant 10", "plant 9"}));
  EXPECT_EQ(Search_Open_Conf(names, "B"), 2);
  EXPECT_EQ(Search_Open_Conf(names, "c"), 3);
  EXPECT_EQ(Search_Open_Conf(names, "D"), -1);
  EXPECT_EQ(Search_Open_Conf({}, ""), -1);
  // Folders whose names differ only in letter case: the exact one, wherever it stands.
  EXPECT_EQ(Search_Open_Conf({"Line_A", "line_a"}, "line_a"), 1);
  EXPECT_EQ(Search_Open_Conf({"Line_A", "line_a"}, "Line_A"), 0);
  EXPECT_EQ(Search_Open_Conf({"Line_A", "line_a"}, "LINE_A"), 0);
  EXPECT_TRUE(Load_Existing_Configuration(app.projectsDir / "none").empty());

  Open_Project(app, "b");
  EXPECT_EQ(active_configuration_name(app), "b");
  EXPECT_EQ(app.files.modbusTCPMSetAccess(), app.projectsDir / "b" / "ModbusTCPM_SetAccess.xml");
  Open_Project(app, "");
  EXPECT_FALSE(app.projectOpen());
  EXPECT_EQ(active_configuration_name(app), "");
}

// At start, what saves interrupted in an earlier run left beside the settings and the
// open configuration's files goes; everything else in the folders stays.
TEST_F(ProjectFixture, StartRemovesTheTemporaryFilesOfInterruptedSaves) {
  ASSERT_EQ(Create_New_Project(app, "Plant 1"), 0);
  const fs::path project = app.projectsDir / "Plant 1";
  const fs::path settings = app.layout.settingsFile;
  ASSERT_FALSE(settings.empty());
  const std::vector<std::pair<fs::path, bool>> files = {
      {fs::path(settings).concat(".tmp123"), true},
      {project / "ParGen.xml.tmp5", true},
      {project / "LoRaWAN_Gateway.xml.tmp99", true},
      {project / "ModbusTCPM_SetAccess.xml.tmp7", true},
      {project / "bin" / "bank2.bin.tmp88", true},
      {project / "ParGen.xml", false},
      {project / "notes.tmp5", false},
      {project / "ParGen.xml.tmp5.keep", false},
  };
  const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& [file, removed] : files) {
    tq520::test::write_file(file, "x");
    fs::last_write_time(file, before);
  }
  Activate_Project_At_Start(app);
  ASSERT_EQ(app.projectDir, project);
  for (const auto& [file, removed] : files) EXPECT_EQ(fs::exists(file), !removed) << file;
}
