/*
 * Tests reading and writing the settings file and laying out the program's folders. Read_Settings
 * fills an AppSettings from the XML file and reports whether the values came from the file, from
 * defaults because the file is missing, or from defaults because it could not be parsed.
 * Save_Setting writes a fixed Conf_Settings tree whatever the file held before. Set_Folders then
 * Create_Folders make the folders beside a given directory, and Set_Files joins the
 * configuration's file names to a project folder in a fixed order.
 */
#include <gtest/gtest.h>

#include "core/app/Settings.hpp"
#include "core/util/XmlFile.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
using tq520::test::read_file;
using tq520::test::TempDir;
using tq520::test::write_file;

namespace {

// The exact text Save_Setting writes for default values: tab indented, each value under its own
// parent element, flags written as 0.
const char* const kDefaultFile =
    "<Conf_Settings>\n"
    "\t<lastproj>\n\t\t<projectname></projectname>\n\t</lastproj>\n"
    "\t<lastipadd>\n\t\t<ipaddress>192.168.2.205</ipaddress>\n\t</lastipadd>\n"
    "\t<lastlang>\n\t\t<language>English</language>\n\t</lastlang>\n"
    "\t<lastinternet>\n"
    "\t\t<enable_internet>0</enable_internet>\n"
    "\t\t<enable_update>0</enable_update>\n"
    "\t\t<enable_jump_field_tables>0</enable_jump_field_tables>\n"
    "\t\t<Double_Click_Auto_Size>0</Double_Click_Auto_Size>\n"
    "\t</lastinternet>\n"
    "</Conf_Settings>\n";

// Every value differs from its default, so a test can see which fields a read replaced.
AppSettings nonDefaults() {
  AppSettings s;
  s.projectName = "Plant A";
  s.lastIpAddress = "10.0.0.9";
  s.languageName = "Italiano";
  s.enableInternet = s.enableUpdate = s.enableJumpFieldTables = s.doubleClickAutoSize = true;
  return s;
}

}  // namespace

TEST(Settings, MissingFileGivesDefaultsAndWritesTheExactTree) {
  TempDir dir;
  const auto file = dir.path() / kSettingsFileName;
  AppSettings s = nonDefaults();
  // A missing file resets every field, also those that were set before the call.
  EXPECT_EQ(Read_Settings(file, s), SettingsSource::Defaults);
  EXPECT_EQ(s.projectName, "");
  EXPECT_EQ(s.lastIpAddress, "192.168.2.205");
  EXPECT_EQ(s.languageName, "English");
  EXPECT_FALSE(s.enableInternet || s.enableUpdate || s.enableJumpFieldTables ||
               s.doubleClickAutoSize);
  ASSERT_TRUE(Save_Setting(s, file));
  EXPECT_EQ(read_file(file), kDefaultFile);
}

TEST(Settings, RoundTripKeepsEveryValue) {
  TempDir dir;
  const auto file = dir.path() / kSettingsFileName;
  AppSettings s = nonDefaults();
  // UTF-8 and the characters XML must escape, so the save has to escape them and the read has to
  // restore them.
  s.projectName = "Caf\xc3\xa9 <&> \"x\"";
  ASSERT_TRUE(Save_Setting(s, file));
  AppSettings r;
  EXPECT_EQ(Read_Settings(file, r), SettingsSource::File);
  EXPECT_EQ(r.projectName, s.projectName);
  EXPECT_EQ(r.lastIpAddress, "10.0.0.9");
  EXPECT_EQ(r.languageName, "Italiano");
  EXPECT_TRUE(r.enableInternet && r.enableUpdate && r.enableJumpFieldTables &&
              r.doubleClickAutoSize);
}

TEST(Settings, BlanksInTextValuesReadBackAsWritten) {
  TempDir dir;
  const auto file = dir.path() / kSettingsFileName;
  // Values made only of blanks or padded with them come back unchanged, so neither writing nor
  // reading trims text.
  for (const char* name : {" ", "\t", "  Plant  "}) {
    AppSettings s;
    s.projectName = name;
    s.languageName = name;
    ASSERT_TRUE(Save_Setting(s, file));
    AppSettings r;
    ASSERT_EQ(Read_Settings(file, r), SettingsSource::File);
    EXPECT_EQ(r.projectName, name) << '"' << name << '"';
    EXPECT_EQ(r.languageName, name) << '"' << name << '"';
  }
}

TEST(Settings, FlagIsOnOnlyForTheTextOne) {
  TempDir dir;
  const auto file = dir.path() / kSettingsFileName;
  // Only the exact text 1 turns a flag on; yes, true and a 1 with a leading blank read as off, and
  // the next save writes such a flag as 0.
  write_file(file,
             "<X><lastinternet><enable_internet>1</enable_internet>"
             "<enable_update>yes</enable_update><enable_jump_field_tables>true"
             "</enable_jump_field_tables><Double_Click_Auto_Size> 1</Double_Click_Auto_Size>"
             "</lastinternet></X>");
  AppSettings s;
  ASSERT_EQ(Read_Settings(file, s), SettingsSource::File);
  EXPECT_TRUE(s.enableInternet);
  EXPECT_FALSE(s.enableUpdate);
  EXPECT_FALSE(s.enableJumpFieldTables);
  EXPECT_FALSE(s.doubleClickAutoSize);
  ASSERT_TRUE(Save_Setting(s, file));
  EXPECT_NE(read_file(file).find("<enable_update>0</enable_update>"), std::string::npos);
}

TEST(Settings, EachValueIsReadOnItsOwn) {
  TempDir dir;
  const auto file = dir.path() / kSettingsFileName;
  // Root of any name; no lastinternet; element names are case-sensitive; an empty
  // element gives the empty text; an unknown element is dropped at the next write.
  write_file(file,
             "<Whatever><lastproj><projectname>P1</projectname></lastproj>"
             "<LastIpAdd><ipaddress>1.2.3.4</ipaddress></LastIpAdd>"
             "<lastlang><language></language></lastlang>"
             "<mine>keep?</mine></Whatever>");
  AppSettings s = nonDefaults();
  ASSERT_EQ(Read_Settings(file, s), SettingsSource::File);
  EXPECT_EQ(s.projectName, "P1");
  EXPECT_EQ(s.lastIpAddress, "192.168.2.205");
  EXPECT_EQ(s.languageName, "");
  EXPECT_FALSE(s.enableInternet || s.enableUpdate || s.enableJumpFieldTables ||
               s.doubleClickAutoSize);
  ASSERT_TRUE(Save_Setting(s, file));
  const std::string written = read_file(file);
  EXPECT_EQ(written.find("mine"), std::string::npos);
  // Searching from position 0 checks that the written text begins with Conf_Settings: the root
  // gets this fixed name whatever the file had.
  EXPECT_EQ(written.rfind("<Conf_Settings>", 0), 0u);
}

TEST(Settings, FirstNodeIsTheRoot) {
  TempDir dir;
  const auto file = dir.path() / kSettingsFileName;
  // A leading comment is the first node: nothing is found below it.
  write_file(file, "<!-- c --><Conf_Settings><lastlang><language>Deutsch</language>"
                   "</lastlang></Conf_Settings>");
  AppSettings s;
  ASSERT_EQ(Read_Settings(file, s), SettingsSource::File);
  EXPECT_EQ(s.languageName, "English");
  // An XML declaration (another tool's output, maybe UTF-16) is not taken for the root.
  const std::u16string body =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Conf_Settings><lastlang>"
      u"<language>Deutsch</language></lastlang></Conf_Settings>";
  // The UTF-16 text is stored little-endian behind the FF FE byte order mark, the low byte of each
  // code unit first.
  std::string bytes = "\xff\xfe";
  for (char16_t c : body) {
    bytes.push_back(static_cast<char>(c & 0xff));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  write_file(file, bytes);
  ASSERT_EQ(Read_Settings(file, s), SettingsSource::File);
  EXPECT_EQ(s.languageName, "Deutsch");
}

TEST(Settings, MalformedFileGivesDefaults) {
  TempDir dir;
  const auto file = dir.path() / kSettingsFileName;
  // The root element is never closed, so parsing fails and every value falls back to its default,
  // even those set before.
  write_file(file, "<Conf_Settings><lastproj><projectname>P1</projectname></lastproj>");
  AppSettings s = nonDefaults();
  EXPECT_EQ(Read_Settings(file, s), SettingsSource::Malformed);
  EXPECT_EQ(s.projectName, "");
  EXPECT_EQ(s.languageName, "English");
  EXPECT_FALSE(s.enableInternet);
}

TEST(Settings, UnwritableFileReportsAndKeepsTheOldOne) {
  TempDir dir;
  const auto file = dir.path() / "missing-folder" / kSettingsFileName;
  std::string error;
  // The folder does not exist, so the write fails, the reason goes into error and no file appears.
  EXPECT_FALSE(Save_Setting(AppSettings{}, file, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Folders, CreatedBesideTheExecutableAndFilesJoinedInOrder) {
  TempDir dir;
  AppState app;
  Set_Folders(app, dir.path());
  Create_Folders(app);
  // Create_Folders makes these three subfolders in the folder that Set_Folders was given.
  for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE"})
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / sub)) << sub;
  EXPECT_EQ(app.projectsDir, dir.path() / "PROJECTS");

  const auto projectDir = app.projectsDir / "P";
  Set_Files(app.files, projectDir);
  EXPECT_EQ(app.files.parGen(), projectDir / "ParGen.xml");
  EXPECT_EQ(app.files.loRaWANGateway(), projectDir / "LoRaWAN_Gateway.xml");
  // The paths are held in a fixed order; accessors name some entries, and entries 2, 16 and 28 are
  // checked here by position.
  EXPECT_EQ(app.files.paths[2], projectDir / "ModbusM_SetAccess.xml");
  EXPECT_EQ(app.files.modbusTCPMSetAccess(), projectDir / "ModbusTCPM_SetAccess.xml");
  EXPECT_EQ(app.files.paths[16], projectDir / "IEC61850_Variables.xml");
  EXPECT_EQ(app.files.paths[28], projectDir / "KNX_SetAccess.xml");
}
