/*
 * Checks the parameter file handed to the Ethernet updater. build_updater_parameters turns an
 * UpdateRequest into an Ethernet_Update XML document, Compile_XML_Parameter_New_Boot saves it into
 * a given folder, and read_updater_parameters parses a saved file back into typed values or an
 * error text. The document is compared as a flat, depth-first list of element paths and texts, so
 * order, nesting and values are checked at once. The update option decides which transfer
 * operations are listed, and the reader is fed copies of a good document with one part broken.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/util/XmlFile.hpp"
#include "core/update/UpdaterFile.hpp"
#include "support/TempDir.hpp"

namespace fs = std::filesystem;
using namespace tq520;
using namespace tq520::update;

namespace {

using test::TempDir;

// Every element of the document, depth first, as "path=text".
void flatten(pugi::xml_node node, const std::string& prefix, std::vector<std::string>& out) {
  // Only element nodes are visited. text() gives an element's first character data, or an empty
  // text for a container, so Operations yields "Operations=" and its children follow as separate
  // entries.
  for (pugi::xml_node c : node.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string path = prefix.empty() ? c.name() : prefix + "/" + c.name();
    out.push_back(path + "=" + c.text().get());
    flatten(c, path, out);
  }
}

std::vector<std::string> flatten(const pugi::xml_document& doc) {
  std::vector<std::string> out;
  flatten(doc, "", out);
  return out;
}

// Expected entries for one Operation are the element itself and its 20 children in order. The six
// arguments carry the texts that depend on the operation or the request, and every other text is
// expected equal in each operation.
std::vector<std::string> operation_lines(const std::string& file, const std::string& start,
                                         const std::string& bankType, const std::string& readBack,
                                         const std::string& writeCss, const std::string& goToApp) {
  const std::string o = "Ethernet_Update/Operations/Operation";
  return {o + "=",
          o + "/Ope_Protection_Enabled=",
          o + "/Ope_GoToBoot_Before=0",
          o + "/Ope_GoToApp_Before=0",
          o + "/Ope_IP_Address=",
          o + "/Ope_Port=2008",
          o + "/Ope_Port_Sec=2007",
          o + "/Ope_Erase_Memory=0",
          o + "/Ope_FileName=" + file,
          o + "/Ope_Start_Address=" + start,
          o + "/Ope_Memory_Type=0",
          o + "/Ope_Bank_Type=" + bankType,
          o + "/Ope_Read_Back=" + readBack,
          o + "/Ope_Write_CSS=" + writeCss,
          o + "/Ope_Address_CSS=0x07A00",
          o + "/Ope_Command_CSS=0x02",
          o + "/Ope_Write_Internal_Data=0",
          o + "/Ope_WID_Address=0x07810",
          o + "/Ope_WID_Command=0x02",
          o + "/Ope_WID_Data=0x00, 0x00, 0x00, 0x01",
          o + "/Ope_GoToApp_After=" + goToApp};
}

// The folders are relative and are never created. The expected file names below are built from the
// same parts with fs::path, so they use the platform's separator.
UpdateRequest request(int option, bool readBack) {
  UpdateRequest r;
  r.ipAddress = "127.0.0.1";
  r.option = option;
  r.readBack = readBack;
  r.masterDir = fs::path("exe") / "MASTER";
  r.projectDir = fs::path("exe") / "PROJECTS" / "Plant A";
  return r;
}

const std::string kFirmware = (fs::path("exe") / "MASTER" / "SimTQ520.sim").string();
const std::string kBank1 = (fs::path("exe") / "PROJECTS" / "Plant A" / "bin" / "bank1.bin").string();
const std::string kBank2 = (fs::path("exe") / "PROJECTS" / "Plant A" / "bin" / "bank2.bin").string();

}  // namespace

// The whole file for firmware + configuration with read-back: every element, its
// place and its text.
TEST(UpdaterParameterFile, FirmwareAndConfigurationHasEveryElementInOrder) {
  pugi::xml_document doc;
  build_updater_parameters(doc, request(kFirmwareAndConfiguration, true));

  std::vector<std::string> expected = {
      "Ethernet_Update=",
      "Ethernet_Update/Version=1000",
      "Ethernet_Update/Title=Norvane - SWTQ520 Ethernet Update",
      "Ethernet_Update/IP_Address_Dev=127.0.0.1",
      "Ethernet_Update/Application_Port=10000",
      "Ethernet_Update/Boot_Port=2008",
      "Ethernet_Update/Boot_Port_Sec=2007",
      "Ethernet_Update/Address_Protection=0x07800",
      "Ethernet_Update/Protections=",
      "Ethernet_Update/Protections/Protection=0xB6D",
      "Ethernet_Update/Operations=",
  };
  // Firmware and configuration give three operations. The firmware comes first at 0x8000 with bank
  // type 1 and Write_CSS on, then the two banks at 0x07000 and 0x80000 with bank type 2, and only
  // the last sets GoToApp_After.
  for (const auto& part : {operation_lines(kFirmware, "0x8000", "1", "1", "1", "0"),
                           operation_lines(kBank1, "0x07000", "2", "1", "0", "0"),
                           operation_lines(kBank2, "0x80000", "2", "1", "0", "1")})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(flatten(doc), expected);
}

// Which transfers each option makes, with read-back on and off; the application is
// started after the last transfer only.
TEST(UpdaterParameterFile, OperationsByOptionAndReadBack) {
  struct Case {
    int option;
    bool readBack;
    std::vector<std::string> starts, goToApp;
    std::string lastFile;
  };
  const std::vector<Case> cases = {
      {kFirmwareAndConfiguration, true, {"0x8000", "0x07000", "0x80000"}, {"0", "0", "1"}, kBank2},
      {kFirmwareAndConfiguration, false, {"0x8000", "0x07000", "0x80000"}, {"0", "0", "1"}, kBank2},
      {kFirmwareOnly, true, {"0x8000"}, {"1"}, kFirmware},
      {kFirmwareOnly, false, {"0x8000"}, {"1"}, kFirmware},
      {kConfigurationOnly, true, {"0x07000", "0x80000"}, {"0", "1"}, kBank2},
      {kConfigurationOnly, false, {"0x07000", "0x80000"}, {"0", "1"}, kBank2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("option " + std::to_string(c.option) + " read-back " + std::to_string(c.readBack));
    pugi::xml_document doc;
    build_updater_parameters(doc, request(c.option, c.readBack));
    std::vector<std::string> starts, goToApp, readBack;
    std::string lastFile;
    // Operations are read in document order, so the lists compare the sequence and lastFile ends
    // as the file of the final operation.
    for (pugi::xml_node op : doc.child("Ethernet_Update").child("Operations").children()) {
      ASSERT_STREQ(op.name(), "Operation");
      starts.emplace_back(op.child_value("Ope_Start_Address"));
      goToApp.emplace_back(op.child_value("Ope_GoToApp_After"));
      readBack.emplace_back(op.child_value("Ope_Read_Back"));
      lastFile = op.child_value("Ope_FileName");
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(goToApp, c.goToApp);
    // Read_Back is the same on every operation and follows the request: "1" when on, "0" when off.
    EXPECT_EQ(readBack, std::vector<std::string>(c.starts.size(), c.readBack ? "1" : "0"));
    EXPECT_EQ(lastFile, c.lastFile);
  }
  // The firmware file is named with the platform's separator.
  const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
  EXPECT_TRUE(kFirmware.ends_with(sep + "SimTQ520.sim"));
}

TEST(UpdaterParameterFile, SavedBesideTheExecutableReplacingTheOldFile) {
  TempDir dir;
  const fs::path file = dir.path() / "Ethernet_Update.xml";
  // The saved file is Ethernet_Update.xml inside the folder passed in.
  EXPECT_EQ(updater_parameter_file(dir.path()), file);
  {
    std::ofstream old(file);
    old << "<Ethernet_Update><Version>old</Version></Ethernet_Update>";
  }
  std::string error;
  ASSERT_TRUE(Compile_XML_Parameter_New_Boot(request(kConfigurationOnly, false), dir.path(), &error))
      << error;
  const std::string text = test::read_file(file);
  // The old file is replaced, not appended to: the new text starts with the root element and "old"
  // appears nowhere.
  EXPECT_TRUE(text.starts_with("<Ethernet_Update>")) << text.substr(0, 60);
  EXPECT_EQ(text.find("old"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
      << "no temporary file is left behind";

  // What the updater reads back is what was asked for.
  const UpdaterParametersResult read = read_updater_parameters(file);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.parameters.ipAddress, "127.0.0.1");
  EXPECT_EQ(read.parameters.bootPort, 2008);
  ASSERT_EQ(read.parameters.operations.size(), 2u);
  EXPECT_EQ(read.parameters.operations[0].startAddress, 0x07000u);
  EXPECT_EQ(read.parameters.operations[1].startAddress, 0x80000u);
  EXPECT_EQ(read.parameters.operations[1].fileName.string(), kBank2);
  EXPECT_FALSE(read.parameters.operations[0].readBack);
  EXPECT_TRUE(read.parameters.operations[1].goToAppAfter);
  EXPECT_EQ(read.parameters.operations[1].bankType, 2);
}

TEST(UpdaterParameterFile, UnwritableFolderIsReported) {
  TempDir dir;
  std::string error;
  // Saving into a folder that does not exist fails and fills error with a reason.
  EXPECT_FALSE(Compile_XML_Parameter_New_Boot(request(kFirmwareOnly, true),
                                              dir.path() / "missing" / "folder", &error));
  EXPECT_FALSE(error.empty());
}

TEST(UpdaterParameterFile, ReaderRejectsBrokenFilesWithTheReason) {
  TempDir dir;
  pugi::xml_document good;
  build_updater_parameters(good, request(kFirmwareAndConfiguration, true));
  const std::string goodText = xml_to_string(good);

  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = goodText;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  struct Case {
    const char* name;
    std::string text;
    const char* mentions;
  };
  // Each broken text must be refused with an error naming the element at fault. "0x07000" first
  // appears as operation 2's start address, since Address_Protection and the CSS and WID addresses
  // differ from it. The last case cuts the text before <Operations> and closes it with an empty
  // Operations element.
  const std::vector<Case> cases = {
      {"not XML", "<Ethernet_Update><Version>", "not well-formed"},
      {"other root", "<Other/>", "root element"},
      {"header element missing", replace("<Boot_Port>2008</Boot_Port>", ""), "Boot_Port"},
      {"port not a number", replace("<Boot_Port>2008</Boot_Port>", "<Boot_Port>x</Boot_Port>"),
       "Boot_Port"},
      {"bad device address", replace("127.0.0.1", "127.0.0"), "IP_Address_Dev"},
      {"operation element missing", replace("<Ope_Bank_Type>2</Ope_Bank_Type>", ""),
       "Ope_Bank_Type is missing in operation 2"},
      {"start address not hexadecimal", replace("0x07000", "7000"), "Ope_Start_Address"},
      // A byte that is no UTF-8 makes no path on Windows: refused, not thrown.
      {"file name not UTF-8", replace("<Ope_FileName>", "<Ope_FileName>\x89"),
       "Ope_FileName in operation 1 is not UTF-8 text"},
      {"read-back not a flag", replace("<Ope_Read_Back>1</Ope_Read_Back>", "<Ope_Read_Back>yes</Ope_Read_Back>"),
       "Ope_Read_Back"},
      {"no operation",
       goodText.substr(0, goodText.find("<Operations>")) + "<Operations/></Ethernet_Update>",
       "no Operation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path() / "Ethernet_Update.xml";
    // The same file is overwritten for every case, so each read sees only that case's text.
    ASSERT_TRUE(write_file_atomic(file, c.text));
    const UpdaterParametersResult r = read_updater_parameters(file);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
  // A path with no file is refused with a "does not exist" reason rather than a parse error.
  const UpdaterParametersResult missing = read_updater_parameters(dir.path() / "none.xml");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("does not exist"), std::string::npos) << missing.error;
}
