// tq520 export, import and check --all, run as a user runs them.
#include <gtest/gtest.h>

#include "core/exchange/Spreadsheet.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ExampleProject.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;

struct CmdRun {
  int code;
  std::string out;
};

// Runs tq520 without a shell; args are separated by blanks (no path here holds one).
// What it writes to standard output comes first, then what it writes to standard error.
CmdRun tool(const std::string& args, const fs::path&) {
  std::vector<std::string> argv;
  std::istringstream words(args);
  for (std::string w; words >> w;) argv.push_back(w);
  const tq520::test::ProgramRun r =
      tq520::test::run_program(tq520::test::built_program("tq520"), argv);
  return {r.exitCode, r.out + r.err};
}

std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write(const fs::path& f, const std::string& text) { std::ofstream(f, std::ios::binary) << text; }

void replace_first(const fs::path& f, const std::string& from, const std::string& to) {
  std::string s = slurp(f);
  const auto at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
  write(f, s);
}

class CsvCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    project = tmp.path() / "p";
    tq520::test::copy_example_project(project);
  }
  tq520::test::TempDir tmp;
  fs::path project;
};

}  // namespace

TEST_F(CsvCommand, CheckAllListsEveryFaultOnceInTableOrder) {
  replace_first(project / "LoRaWAN_Gateway.xml", "JoinEUI=\"0000000000000000\"", "JoinEUI=\"00\"");
  replace_first(project / "LoRaWAN_Gateway.xml", "DiagTimeOut=\"900000\"", "DiagTimeOut=\"\"");
  replace_first(project / "LoRaWAN_Gateway.xml", "NumberBits=\"8\"", "NumberBits=\"0\"");
  replace_first(project / "ModbusTCPM_SetAccess.xml", "Port=\"502\"", "Port=\"x\"");
  // A second fault in the same row: only the row's first failing check is listed.
  replace_first(project / "ModbusTCPM_SetAccess.xml", "Slave_ID=\"1\"", "Slave_ID=\"0\"");
  replace_first(project / "ModbusTCPM_SetAccess.xml", "Slave_ID=\"4\"", "Slave_ID=\"300\"");

  const CmdRun r = tool("check --all " + project.string(), tmp.path());
  EXPECT_EQ(r.code, 1);
  const std::string problems =
      "LoRaWAN_Gateway.xml:devices:1:JoinEUI: Error Device 1!! Join EUI must have 8 bytes (16 characters)\n"
      "LoRaWAN_Gateway.xml:uplink:2:NumberBits: Error Device 1, UpLink Rule 2!! Number Bytes must be between 1 and 1536\n"
      "LoRaWAN_Gateway.xml:devices:2:DiagTimeOut: Error Device 2!! Diag. TimeOut must be between 0 and 4294967295 milliseconds\n"
      "ModbusTCPM_SetAccess.xml:modbus-read:1:Port: Error row 1!! [Modbus Read] Port must be between 0 and 65535\n"
      "ModbusTCPM_SetAccess.xml:modbus-read:5:Slave_ID: Error row 5!! [Modbus Read] Slave ID must be between 1 and 247\n";
  ASSERT_EQ(r.out.substr(0, problems.size()), problems) << r.out;
  // Then only the data map's warnings (the example's downlink rules and Modbus writes read
  // bytes that nothing writes), then the count.
  std::istringstream rest(r.out.substr(problems.size()));
  std::string line, last;
  while (std::getline(rest, line)) {
    if (!last.empty()) {
      EXPECT_EQ(last.rfind("warning: ", 0), 0u) << last;
    }
    last = line;
  }
  EXPECT_EQ(last, "5 problems");
  // OK keeps its single first message.
  const CmdRun first = tool("check " + project.string(), tmp.path());
  EXPECT_NE(first.out.find("LoRaWAN_Gateway.xml: Error Device 1!! Join EUI"), std::string::npos);

  fs::copy_file(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant" / "LoRaWAN_Gateway.xml",
                project / "LoRaWAN_Gateway.xml", fs::copy_options::overwrite_existing);
  write(project / "ModbusTCPM_SetAccess.xml", "<broken");
  const CmdRun unreadable = tool("check --all " + project.string(), tmp.path());
  EXPECT_EQ(unreadable.code, 2);
  EXPECT_NE(unreadable.out.find("ModbusTCPM_SetAccess.xml: error: "), std::string::npos);
}

TEST_F(CsvCommand, ImportWritesOnlyWhenEveryRowPasses) {
  const std::string before = slurp(project / "LoRaWAN_Gateway.xml");
  write(tmp.path() / "bad.csv",
        "DeviceEUI;Port;StartBit;NumberBits;PositionBit\n"
        "70B3D57ED0041A01;5;0;1;0\n"
        "0000000000000000;5;0;1;0\n");
  CmdRun r = tool("import " + project.string() + " --table uplink " + (tmp.path() / "bad.csv").string(),
                tmp.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, (tmp.path() / "bad.csv").string() +
                       ": line 3, column DeviceEUI: no device has the Device EUI \"0000000000000000\"\n"
                       "1 problem; the project was not changed\n");
  EXPECT_EQ(slurp(project / "LoRaWAN_Gateway.xml"), before);

  // Export then import of every table gives back the same files.
  const std::string modbus = slurp(project / "ModbusTCPM_SetAccess.xml");
  for (const char* t : {"devices", "uplink", "downlink", "modbus-read", "modbus-write"}) {
    const fs::path csv = tmp.path() / (std::string(t) + ".csv");
    ASSERT_EQ(tool("export " + project.string() + " --table " + t + " -o " + csv.string(), tmp.path()).code, 0) << t;
  }
  for (const char* t : {"devices", "uplink", "downlink", "modbus-read", "modbus-write"}) {
    const fs::path csv = tmp.path() / (std::string(t) + ".csv");
    r = tool("import " + project.string() + " --table " + t + " " + csv.string(), tmp.path());
    EXPECT_EQ(r.code, 0) << t << ": " << r.out;
  }
  EXPECT_EQ(slurp(project / "LoRaWAN_Gateway.xml"), before);
  EXPECT_EQ(slurp(project / "ModbusTCPM_SetAccess.xml"), modbus);

  // --append adds after the last request.
  write(tmp.path() / "more.csv", "IP_Address,Port,Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position\n"
                                 "10.0.0.9,502,9,Holding Register,0,1,1000,0,1000\n");
  r = tool("import " + project.string() + " --table modbus-read " + (tmp.path() / "more.csv").string() +
                " --append",
            tmp.path());
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "ModbusTCPM_SetAccess.xml: 1 row imported into modbus-read\n");
  r = tool("export " + project.string() + " --table modbus-read", tmp.path());
  EXPECT_NE(r.out.find("127.0.0.53"), std::string::npos);
  EXPECT_NE(r.out.find("\r\nY,10.0.0.9,502,9,Holding Register,0,1,1000,0,1000,,,,\r\n"), std::string::npos) << r.out;
}

// In end-node mode the rules tables are the node's: rules exported from one project go
// into a fresh one, whatever EUI their rows carry, and an empty one included.
TEST_F(CsvCommand, EndNodeImportBindsEveryRuleToTheNode) {
  replace_first(project / "ParGen.xml", "<LoRaWAN_Mode>Gateway</LoRaWAN_Mode>",
                "<LoRaWAN_Mode>End Node</LoRaWAN_Mode>");
  const fs::path csv = tmp.path() / "uplink.csv";
  ASSERT_EQ(tool("export " + project.string() + " --table uplink -o " + csv.string(), tmp.path()).code, 0);
  std::string rows = slurp(csv);
  ASSERT_NE(rows.find("DeviceEUI,Enable,Port,StartTest,LenTest,HexTest,ValueTest,StartBit,"
                      "NumberBits,PositionBit,Mnemonic\r\n"),
            std::string::npos)
      << rows;
  rows += ",Y,9,,,N,,0,1,0,y\r\nFFFFFFFFFFFFFFFF,Y,10,,,N,,0,1,0,z\r\n";
  write(csv, rows);

  const fs::path fresh = tmp.path() / "fresh";
  fs::create_directories(fresh);
  fs::copy_file(project / "ParGen.xml", fresh / "ParGen.xml");
  const CmdRun r = tool("import " + fresh.string() + " --table uplink " + csv.string(), tmp.path());
  EXPECT_EQ(r.code, 0) << r.out;
  const CmdRun back = tool("export " + fresh.string() + " --table uplink", tmp.path());
  EXPECT_NE(back.out.find(",10,"), std::string::npos) << back.out;
}

// Spreadsheets from the command line: .xlsx chosen by the name or by --format, an .ods
// file Calc wrote refused with its numbers named and the project left as it was. A build
// that writes workbooks but reads none (the Windows one) refuses to import one, saying
// so, and changes nothing.
TEST_F(CsvCommand, SpreadsheetFiles) {
  if (!tq520::rules::spreadsheet_writing_available()) GTEST_SKIP() << "this build writes no spreadsheet files";
  const fs::path xlsx = tmp.path() / "devices.xlsx", named = tmp.path() / "devices.sheet";
  EXPECT_EQ(tool("export " + project.string() + " --table devices -o " + xlsx.string(), tmp.path()).code, 0);
  EXPECT_EQ(slurp(xlsx).substr(0, 2), "PK");
  EXPECT_EQ(tool("export " + project.string() + " --table devices --format xlsx -o " + named.string(),
                 tmp.path()).code,
            0);
  EXPECT_EQ(slurp(named).substr(0, 2), "PK");
  const CmdRun toStdout = tool("export " + project.string() + " --table devices --format xlsx", tmp.path());
  EXPECT_EQ(toStdout.code, 2);
  EXPECT_NE(toStdout.out.find("give -o FILE"), std::string::npos) << toStdout.out;

  const std::string before = slurp(project / "LoRaWAN_Gateway.xml");
  if (!tq520::rules::spreadsheet_reading_available()) {
    const CmdRun unread = tool("import " + project.string() + " --table devices " + xlsx.string(), tmp.path());
    EXPECT_EQ(unread.code, 2);  // a file that cannot be read
    EXPECT_NE(unread.out.find("this build reads no spreadsheet files; save the sheet as CSV"), std::string::npos)
        << unread.out;
    EXPECT_EQ(slurp(project / "LoRaWAN_Gateway.xml"), before);
    return;
  }
  const CmdRun ok = tool("import " + project.string() + " --table devices " + xlsx.string(), tmp.path());
  EXPECT_EQ(ok.code, 0) << ok.out;
  EXPECT_EQ(slurp(project / "LoRaWAN_Gateway.xml"), before);

  const fs::path ods = fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "exchange" / "spreadsheets" /
                       "devices-calc-default.ods";
  const CmdRun refused = tool("import " + project.string() + " --table devices " + ods.string(), tmp.path());
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.out.find("line 2, column JoinEUI: the spreadsheet stored this as a number; format the "
                             "column as text\n"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(slurp(project / "LoRaWAN_Gateway.xml"), before);
}
