// tq520 map: the footprints and findings of a small project in each format, and the
// exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "core/rules/LoRaWANFile.hpp"
#include "core/rules/Modbus.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tq520;

tq520::test::ProgramRun run_map(const fs::path& dir, const std::string& format) {
  return tq520::test::run_program(tq520::test::built_program("tq520"),
                                  {"map", dir.string(), "--format", format});
}

TRuleLoRa rule(const std::string& port, const std::string& pos, const std::string& count,
               const std::string& mnemonic) {
  TRuleLoRa r;
  r.setText(RuleText::Port, port);
  r.setText(RuleText::StartBit, "0");
  r.setText(RuleText::NumBits, count);
  r.setText(RuleText::PosBit, pos);
  r.setText(RuleText::Mnemonic, mnemonic);
  return r;
}

void set_row(rules::Table& t, int r, const std::vector<std::pair<int, std::string>>& cells) {
  for (const auto& [c, v] : cells) t.setText(r, c, v);
}

// One device writing bytes 0..3 (uplink) and reading byte 8 (downlink), a Modbus read
// of a register pair into bytes 8..11 and a coil write reading bits 20.4 .. 20.5.
class MapCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceList devices;
    devices[1].setText(DeviceText::DeviceEUI, "70B3D57E00000001");
    devices[1].UpLinkRules().push_back(rule("1", "0", "4", "Level, raw"));
    devices[1].DownLinkRules().push_back(rule("2", "8", "1", "Set \"point\""));
    ASSERT_TRUE(save_lorawan_gateway(devices, true, tmp.path() / kLoRaWANFileName));
    set_row(modbus.read, 1,
            {{modbus_read::IP_Address, "127.0.0.1"}, {modbus_read::Port, "502"},
             {modbus_read::Slave_ID, "1"}, {modbus_read::Type, "Holding Register"},
             {modbus_read::Address, "0"}, {modbus_read::NPoint, "2"},
             {modbus_read::PollTime, "1000"}, {modbus_read::MaxError, "0"},
             {modbus_read::Position, "8"}, {modbus_read::Mnemonic, "PLC values"}});
    set_row(modbus.write, 1,
            {{modbus_write::IP_Address, "127.0.0.1"}, {modbus_write::Port, "502"},
             {modbus_write::Slave_ID, "1"}, {modbus_write::Type, "Coil Status"},
             {modbus_write::Address, "0"}, {modbus_write::NPoint, "2"},
             {modbus_write::PollTime, "0"}, {modbus_write::OnChange, "Y"},
             {modbus_write::MaxError, "0"}, {modbus_write::Position, "20"},
             {modbus_write::Bit, "4"}, {modbus_write::Mnemonic, "Pump"}});
    save_modbus();
  }
  void save_modbus() {
    ASSERT_TRUE(save_modbus_set_access(modbus, tmp.path() / kModbusFileName));
  }
  tq520::test::TempDir tmp;
  ModbusTables modbus;
};

}  // namespace

TEST_F(MapCommand, CsvAndJsonOfASmallProject) {
  const auto csv = run_map(tmp.path(), "csv");
  EXPECT_EQ(csv.exitCode, 1) << csv.out << csv.err;  // the coil write reads unwritten bits
  EXPECT_EQ(csv.out,
            "source,device,row,access,first_bit,last_bit,mnemonic\n"
            "uplink,70B3D57E00000001,1,write,0,31,\"Level, raw\"\n"
            "downlink,70B3D57E00000001,1,read,64,71,\"Set \"\"point\"\"\"\n"
            "modbus-read,,1,write,64,95,PLC values\n"
            "modbus-write,,1,read,164,165,Pump\n");

  const auto json = run_map(tmp.path(), "json");
  EXPECT_EQ(json.exitCode, 1) << json.err;
  EXPECT_EQ(json.out, R"({
  "footprints": [
    {"source": "uplink", "device": "70B3D57E00000001", "device_row": 1, "row": 1, "access": "write", "first_bit": 0, "last_bit": 31, "mnemonic": "Level, raw"},
    {"source": "downlink", "device": "70B3D57E00000001", "device_row": 1, "row": 1, "access": "read", "first_bit": 64, "last_bit": 71, "mnemonic": "Set \"point\""},
    {"source": "modbus-read", "device": "", "device_row": 0, "row": 1, "access": "write", "first_bit": 64, "last_bit": 95, "mnemonic": "PLC values"},
    {"source": "modbus-write", "device": "", "device_row": 0, "row": 1, "access": "read", "first_bit": 164, "last_bit": 165, "mnemonic": "Pump"}
  ],
  "findings": [
    {"kind": "unwritten", "first_bit": 164, "last_bit": 165, "sources": [3], "text": "Unwritten: bits 20.4..20.5 read by Modbus Write, row 1 \"Pump\", written by nothing"},
    {"kind": "unread", "first_bit": 0, "last_bit": 31, "sources": [0], "text": "Unread: bytes 0..3 written by Device 1 (70B3D57E00000001), UpLink Rule 1 \"Level, raw\", read by nothing"}
  ]
}
)");
}

// A planted conflict between a Modbus read and an uplink rule, one finding although a
// reader covers part of it, and a downlink reading bits nothing writes any more; the
// ranges split where the readers change.
TEST_F(MapCommand, TextNamesConflictsAndUnwrittenBits) {
  modbus.read.setText(1, modbus_read::Position, "2");  // bytes 2..5, over the uplink's 0..3
  modbus.write.setText(1, modbus_write::Position, "2");  // bits 2.4 .. 2.5, inside the conflict
  save_modbus();
  const auto text = run_map(tmp.path(), "text");
  EXPECT_EQ(text.exitCode, 1) << text.err;
  const std::string conflict =
      "Conflict: bytes 2..3 written by Device 1 (70B3D57E00000001), UpLink Rule 1 \"Level, raw\", "
      "Modbus Read, row 1 \"PLC values\"";
  const std::string unwritten =
      "Unwritten: byte 8 read by Device 1 (70B3D57E00000001), DownLink Rule 1 \"Set \"point\"\", "
      "written by nothing";
  EXPECT_NE(text.out.find(conflict + "\n" + unwritten + "\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Conflicts: 1   Unwritten reads: 1   Unread writes: 0   Duplicate EUIs: 0\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("\nbits 2.4..2.5: written by Device 1 (70B3D57E00000001), UpLink Rule 1 "
                          "\"Level, raw\", Modbus Read, row 1 \"PLC values\"; read by Modbus Write, "
                          "row 1 \"Pump\"\n"),
            std::string::npos)
      << text.out;

  // check --all lists both as warnings on their first source's position, after the
  // files' own lines (the bare device of this project lacks its Join EUI).
  const auto all = tq520::test::run_program(tq520::test::built_program("tq520"),
                                            {"check", "--all", tmp.path().string()});
  EXPECT_NE(all.out.find(":JoinEUI: Error Device 1!! Join EUI must have 8 bytes (16 characters)\n"
                         "warning: LoRaWAN_Gateway.xml:uplink:1:PositionBit: " + conflict + "\n" +
                         "warning: LoRaWAN_Gateway.xml:downlink:1:PositionBit: " + unwritten + "\n" +
                         "1 problem\n"),
            std::string::npos)
      << all.out;
}

TEST_F(MapCommand, FileThatCannotBeReadExitsTwo) {
  std::ofstream(tmp.path() / kLoRaWANFileName, std::ios::trunc) << "<LoRaWAN_Gateway";
  const auto r = run_map(tmp.path(), "csv");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find(kLoRaWANFileName), std::string::npos) << r.out;
  EXPECT_EQ(run_map(tmp.path() / "missing", "text").exitCode, 2);
  EXPECT_EQ(run_map(tmp.path(), "xml").exitCode, 2);
}

// "-o -" is the standard output, as command-line tools take it, for every command that
// writes a report or a table; -o FILE writes the same bytes to the file. A command that
// stops at an error writes no file and says why on the standard error.
TEST_F(MapCommand, DashIsTheStandardOutputAndAFileGetsTheSameBytes) {
  const fs::path dash = fs::current_path() / "-";
  fs::remove(dash);
  const std::string dir = tmp.path().string();
  const std::vector<std::vector<std::string>> commands = {
      {"map", dir, "--format", "csv"},
      {"map", dir},
      {"frame", dir, "40DA1B0126000500026545700D53C48A19B3AF338B"},
      {"frame", dir, "--format", "json", "40DA1B0126000500026545700D53C48A19B3AF338B"},
      {"export", dir, "--table", "modbus-read"},
  };
  const fs::path program = tq520::test::built_program("tq520");
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args.back());
    const auto plain = tq520::test::run_program(program, args);
    ASSERT_FALSE(plain.out.empty());
    std::vector<std::string> withDash = args;
    withDash.insert(withDash.end(), {"-o", "-"});
    const auto toDash = tq520::test::run_program(program, withDash);
    EXPECT_EQ(toDash.exitCode, plain.exitCode) << toDash.err;
    EXPECT_EQ(toDash.out, plain.out);
    EXPECT_FALSE(fs::exists(dash)) << "a file named -";

    if (args[0] == "export") continue;  // its file gets a byte-order mark and a count line
    const fs::path file = tmp.path() / "report.out";
    std::vector<std::string> withFile = args;
    withFile.insert(withFile.end(), {"-o", file.string()});
    const auto toFile = tq520::test::run_program(program, withFile);
    EXPECT_EQ(toFile.exitCode, plain.exitCode) << toFile.err;
    EXPECT_TRUE(toFile.out.empty()) << toFile.out;
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, plain.out);
    in.close();  // an open file cannot be removed on Windows
    fs::remove(file);
  }

  const fs::path file = tmp.path() / "map.csv";
  const auto missing =
      tq520::test::run_program(program, {"map", (tmp.path() / "missing").string(), "-o", file.string()});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("error: not a folder"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(file));
}
