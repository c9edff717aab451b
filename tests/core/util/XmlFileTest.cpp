// Values that hold line ends and tabs come back from every file exactly as saved.
#include <gtest/gtest.h>

#include <fstream>

#include "core/app/Settings.hpp"
#include "core/params/ParGen.hpp"
#include "core/update/UpdaterFile.hpp"
#include "core/util/XmlFile.hpp"
#include "support/TempDir.hpp"

namespace tq520 {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Carriage returns alone, before a line feed, tabs and blanks at both ends: each is
// something a reader would normalise if the writer let it through raw.
const std::vector<std::string> kAwkwardValues = {
    "a\rb", "a\r\nb", "a\tb", "line1\nline2", "\r", " lead and trail\t"};

TEST(XmlRoundTrip, TextsAndAttributesKeepEveryLineEndAndTab) {
  TempDir dir;
  for (const std::string& v : kAwkwardValues) {
    pugi::xml_document doc;
    auto root = doc.append_child("root");
    root.append_child("t").text().set(v.c_str());
    root.append_attribute("a").set_value(v.c_str());
    const fs::path f = dir.path() / "x.xml";
    ASSERT_TRUE(save_xml_atomic(doc, f));
    pugi::xml_document back;
    ASSERT_TRUE(load_xml_file(back, f, kXmlParseOptions | pugi::parse_ws_pcdata_single));
    EXPECT_EQ(back.child("root").child("t").text().get(), v);
    EXPECT_EQ(back.child("root").attribute("a").value(), v);
  }
}

TEST(XmlRoundTrip, ParGenValueSurvivesLoadSaveLoad) {
  TempDir dir;
  const fs::path f = dir.path() / "ParGen.xml";
  for (const std::string& v : kAwkwardValues) {
    ParGen p;
    p[P::WiFi_PWD] = v;
    ASSERT_TRUE(save_par_gen(p, f));
    ParGenLoad first = load_par_gen(f);
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_TRUE(save_par_gen(first.values, f));
    EXPECT_EQ(load_par_gen(f).values[P::WiFi_PWD], v);
  }
}

TEST(XmlRoundTrip, SettingsProjectNameSurvivesLoadSaveLoad) {
  TempDir dir;
  const fs::path f = dir.path() / "Vantor.xml";
  for (const std::string v : {"Plant\rA", "Plant\r\nA", "Plant\tA"}) {
    AppSettings s;
    s.projectName = v;
    ASSERT_TRUE(Save_Setting(s, f));
    AppSettings first;
    ASSERT_EQ(Read_Settings(f, first), SettingsSource::File);
    ASSERT_TRUE(Save_Setting(first, f));
    AppSettings again;
    Read_Settings(f, again);
    EXPECT_EQ(again.projectName, v);
  }
}

TEST(XmlRoundTrip, UpdaterFilePathsSurviveWithLineEnds) {
  TempDir dir;
  update::UpdateRequest r;
  r.ipAddress = "127.0.0.1";
  r.option = update::kConfigurationOnly;
  r.projectDir = dir.path() / "Plant\rA";
  ASSERT_TRUE(update::Compile_XML_Parameter_New_Boot(r, dir.path()));
  const auto back = update::read_updater_parameters(update::updater_parameter_file(dir.path()));
  ASSERT_TRUE(back.ok) << back.error;
  ASSERT_FALSE(back.parameters.operations.empty());
  EXPECT_EQ(back.parameters.operations[0].fileName.parent_path().parent_path(), r.projectDir);
}

// The place of a parse fault counts lines by their line feeds only (a carriage return is a
// column like any other byte), and columns from 1 at the start of each line.
TEST(XmlLoad, ParseFaultNamesItsLineAndColumn) {
  TempDir dir;
  const fs::path f = dir.path() / "x.xml";
  const struct {
    std::string bytes, place;
  } cases[] = {
      {"<a></b>", "at line 1, column 6"},
      {"<a>\n\n  <b></c>\n</a>", "at line 3, column 8"},
      {"<a>\r\n<b></c>", "at line 2, column 6"},
      {"<a>\r<b></c>", "at line 1, column 10"},
      {"\n\n\n<", "at line 4, column 1"},
      {"<a>\n<b>text", "at line 2, column 7"},
  };
  for (const auto& c : cases) {
    { std::ofstream(f, std::ios::binary) << c.bytes; }
    pugi::xml_document doc;
    const XmlLoadResult r = load_xml_file(doc, f);
    EXPECT_FALSE(r.ok) << c.bytes;
    EXPECT_TRUE(r.error.ends_with(c.place)) << c.bytes << ": " << r.error;
  }
}

}  // namespace
}  // namespace tq520
