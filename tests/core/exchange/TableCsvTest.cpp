// CSV export and import of the LoRaWAN tables, and the export -> import -> compile round
// trip on the example project and on a large generated one.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/image/Compiler.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/exchange/TableCsv.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "support/TempDir.hpp"

namespace tq520::rules {
namespace {

namespace fs = std::filesystem;

// Builds the English text table once, on first use, by filling an empty TextTable; every test and
// helper shares this one instance, so a test that needs other wording copies it first, as
// ReportsAreWordedByTheTextTable does.
const TextTable& english() {
  static const TextTable t = [] {
    TextTable x;
    Fill_English_Texts(x);
    return x;
  }();
  return t;
}

// The EUIs of fixture devices 1 and 2; the rule tests find devices by them, and one rule case
// writes kEui1 in lower case with spaces around it.
constexpr const char* kEui1 = "70B3D57ED0041A01";
constexpr const char* kEui2 = "70B3D57ED0041A02";
// Thirty-two hex characters used as the OTAA Application Key of the fixtures, and as both ABP
// session keys in the large generated project.
constexpr const char* kAppKey = "8A32F77A011F8BD33B749BD2D3D90212";

// Two sound OTAA devices, the second with one uplink rule.
DeviceList two_devices() {
  // Rows are numbered from 1: only d[1] and d[2] are filled, so every later row is empty and is
  // not a device.
  DeviceList d;
  for (int r : {1, 2}) {
    d[r].setText(DeviceText::DeviceEUI, r == 1 ? kEui1 : kEui2);
    d[r].setText(DeviceText::JoinEUI, "0000000000000000");
    d[r].setText(DeviceText::ActMethod, kActMethodOTAA);
    d[r].setText(DeviceText::AppKey, kAppKey);
    d[r].setText(DeviceText::DevAdd, "26011BDA");
    d[r].setText(DeviceText::DiagTimeOut, "600000");
  }
  // Only device 2 gets a rule, so the tests can see whether an import keeps, moves or drops a
  // device's rules; device 1 starts with none.
  TRuleLoRa rule;
  rule.setText(RuleText::Port, "2");
  rule.setText(RuleText::StartBit, "0");
  rule.setText(RuleText::NumBits, "4");
  rule.setText(RuleText::PosBit, "10");
  d[2].UpLinkRules().push_back(rule);
  return d;
}

// Words each problem with the one-argument format_problem, so a case compares whole report lines
// in their order; the expected strings show that this form words them in English.
std::vector<std::string> problems_of(const ImportResult& r) {
  std::vector<std::string> out;
  for (const ImportProblem& p : r.problems) out.push_back(format_problem(p));
  return out;
}

// The header uses attribute names separated by semicolons. device_row fills the same six columns
// in the same order, so the two must change together.
const std::string kDeviceHeader =
    "DeviceEUI;JoinEUI;ActivationMethod;ApplicationKey;DeviceAddress;DiagTimeOut\n";
// extra goes before the newline, so a caller that adds a header column passes ";value" here. The
// activation method is in lower case, which shows that list items match in any case.
std::string device_row(const std::string& eui, const std::string& extra = "") {
  return eui + ";0000000000000000;over-the-air activation [otaa];" + kAppKey + ";26011BDA;600000" +
         extra + "\n";
}

}  // namespace

// Each case imports into a fresh two_devices list and compares the full problem list and the
// imported count. Rows with check errors are still counted: the third case reports four problems
// and still imports 4.
TEST(TableCsv, ImportsDevicesAndReportsEveryProblem) {
  struct Case {
    const char* name;
    std::string csv;
    bool append;
    std::vector<std::string> problems;
    int imported;
  } cases[] = {
      {"attribute names, semicolons, list item in any case",
       kDeviceHeader + device_row("0000000000000001") + device_row("0000000000000002"), false, {}, 2},
      {"English titles in another order, BOM, commas",
       "\xEF\xBB\xBF" "device address,Device EUI,Activation Method,Application Key,Join EUI,Diag. TimeOut,Enable\r\n"
       "26011BDA,0000000000000003,Over-the-Air Activation [OTAA]," + std::string(kAppKey) +
           ",0000000000000000,1,n\r\n",
       false, {}, 1},
      {"every bad row reported with its line and column, checks as the box shows them",
       kDeviceHeader + device_row("000000000000001") + device_row("0000000000000002") +
           "0000000000000003;0000000000000000;OTAA;;26011BDA;1\n" + device_row("00000000000000G4"),
       false,
       {"line 2, column DeviceEUI: Error Device 1!! Device EUI must have 8 bytes (16 characters)",
        "line 4, column ActivationMethod: \"OTAA\" is not one of the list's items",
        "line 4, column ActivationMethod: Error Device 3!! Activation Method must be selected",
        "line 5, column DeviceEUI: Error Device 4!! Device EUI must have only valid chatacter (0..9 and A..F)"},
       4},
      {"unknown and repeated columns", "DeviceEUI;Colour;deviceeui\n0000000000000001;x;\n", false,
       {"line 1, column Colour: unknown column", "line 1, column deviceeui: the column appears twice",
        "line 2, column JoinEUI: Error Device 1!! Join EUI must have 8 bytes (16 characters)"},
       1},
      {"a row without data is skipped, one with data but no Device EUI is reported",
       "Enable;DeviceEUI;JoinEUI\nY;;\n;;0000000000000000\n", false,
       {"line 3, column DeviceEUI: the Device EUI is empty, so the row is not a device"}, 0},
      {"a control character in a field is refused with its line and column",
       "DeviceEUI;DeviceName\n0000000000000001;" + std::string("Tank\0 2", 7) + "\n", false,
       {"line 2, column DeviceName: a control character (code 0) at character 5: a cell cannot "
        "hold control characters other than the tab",
        "line 2, column JoinEUI: Error Device 1!! Join EUI must have 8 bytes (16 characters)"},
       1},
      {"a Device EUI repeated in the file names both lines",
       kDeviceHeader + device_row("0000000000000001") + device_row("0000000000000002") +
           device_row("000000000000000A") + device_row(" 000000000000000a"),
       false, {"line 5, column DeviceEUI: the Device EUI 000000000000000A is also on line 4"}, 3},
      {"appending a Device EUI already in the table names its device row",
       kDeviceHeader + device_row("0000000000000009") + device_row("70b3d57ed0041a02"), true,
       {"line 3, column DeviceEUI: the Device EUI 70B3D57ED0041A02 is already in the table, in "
        "device row 2"},
       1},
      {"missing key column changes nothing", "JoinEUI\n0000000000000000\n", false,
       {"line 1: the column DeviceEUI is missing"}, 0},
      {"append after the last device",
       kDeviceHeader + device_row("0000000000000009"), true, {}, 1},
      {"malformed CSV", "DeviceEUI\n\"open\n", false, {"line 2: a quoted field is not closed"}, 0},
  };
  // Every case starts from the same two devices, so the append cases land after row 2, and the
  // duplicate check in the append case finds kEui2 in device row 2.
  for (const auto& c : cases) {
    DeviceList devices = two_devices();
    // The flag after devices is the gateway mode (true here) and "EU868" is the band; other calls
    // pass false for node mode or an empty band.
    const ImportResult r =
        import_lorawan_csv(c.csv, CsvTable::Devices, c.append, devices, true, "EU868", english());
    EXPECT_EQ(problems_of(r), c.problems) << c.name;
    EXPECT_EQ(r.imported, c.imported) << c.name;
  }

  // Replacing keeps the rules of a device named again, drops the others; appending keeps all.
  DeviceList devices = two_devices();
  // This is a replace, with kEui2 on the first data row. That row becomes device 1, and because
  // kEui2 was device 2 with one uplink rule, the rule follows it to row 1. Row 3 stays empty.
  ASSERT_TRUE(import_lorawan_csv(kDeviceHeader + device_row(kEui2) + device_row("0000000000000001"),
                                 CsvTable::Devices, false, devices, true, "", english())
                  .ok());
  EXPECT_EQ(devices[1].DeviceEUI(), kEui2);
  EXPECT_EQ(devices[1].UpLinkRules().size(), 1u);
  EXPECT_EQ(devices[1].ActMethod(), kActMethodOTAA);  // stored in the item's spelling
  EXPECT_FALSE(devices[3].isDevice());
  devices = two_devices();
  // In append mode rows 1 and 2 stay as they were, and the new device takes row 3, the first row
  // after the last device.
  ASSERT_TRUE(import_lorawan_csv(kDeviceHeader + device_row("0000000000000009"), CsvTable::Devices,
                                 true, devices, true, "", english())
                  .ok());
  EXPECT_EQ(devices[1].DeviceEUI(), kEui1);
  EXPECT_EQ(devices[3].DeviceEUI(), "0000000000000009");
}

// A rule row has no row number of its own. It is attached to the device whose EUI matches once
// spaces are trimmed and case is ignored. Rows 5 and 6 get EUIs that differ only in case, so an
// EUI held by two devices is reported with the count instead of one device being picked.
TEST(TableCsv, RulesFindTheirDeviceByEui) {
  // Comma-separated, with attribute names. Enable is a check-box column, and the bad-flag case
  // lists the spellings it accepts.
  const std::string header = "DeviceEUI,Port,StartBit,NumberBits,PositionBit,Enable\n";
  struct Case {
    const char* name;
    std::string rows;
    std::vector<std::string> problems;
  } cases[] = {
      {"EUI trimmed and in any case", " 70b3d57ed0041a01 ,5,0,1,0,y\n", {}},
      {"unknown EUI", "0000000000000000,5,0,1,0,Y\n",
       {"line 2, column DeviceEUI: no device has the Device EUI \"0000000000000000\""}},
      {"duplicated EUI", "DUP0000000000000,5,0,1,0,Y\n",
       {"line 2, column DeviceEUI: 2 devices have the Device EUI \"DUP0000000000000\""}},
      {"a row with data but neither Port nor StartTest", "70B3D57ED0041A01,,0,1,0,Y\n",
       {"line 2, column Port: Port and StartTest are both empty, but the row holds data"}},
      {"a row without data is skipped", "70B3D57ED0041A01,,,,,Y\n", {}},
      {"the rule check with device and rule numbers", "70B3D57ED0041A02,5,0,2,1535,Y\n",
       {"line 2, column PositionBit: Error Device 2, UpLink Rule 2!! Position Byte plus Number "
        "Bytes must be minor of 1536"}},
      {"a disabled rule is not checked", "70B3D57ED0041A01,99999999,0,1,0,N\n", {}},
      {"bad flag", "70B3D57ED0041A01,5,0,1,0,maybe\n",
       {"line 2, column Enable: \"maybe\" is not a check-box value (Y/N, 1/0, true/false, x or "
        "empty)"}},
  };
  // Each case appends into a fresh list, so existing rules stay. In the check-error case the new
  // rule is reported as UpLink Rule 2 because device 2 already holds one rule. Its PositionBit
  // 1535 plus NumberBits 2 is 1537, past the 1536 in the message.
  for (const auto& c : cases) {
    DeviceList devices = two_devices();
    devices[5].setText(DeviceText::DeviceEUI, "DUP0000000000000");
    devices[6].setText(DeviceText::DeviceEUI, "dup0000000000000");
    const ImportResult r =
        import_lorawan_csv(header + c.rows, CsvTable::Uplink, true, devices, true, "", english());
    EXPECT_EQ(problems_of(r), c.problems) << c.name;
  }
  // Without --append every device's rules of the kind are replaced.
  DeviceList devices = two_devices();
  // Replacing rules clears the uplink rules of every device first, so device 2 loses its fixture
  // rule although no row names it.
  ASSERT_TRUE(import_lorawan_csv(header + "70B3D57ED0041A01,7,0,1,0,Y\n", CsvTable::Uplink, false,
                                 devices, true, "", english())
                  .ok());
  EXPECT_EQ(devices[1].UpLinkRules().size(), 1u);
  EXPECT_EQ(devices[1].UpLinkRules()[0].Port(), "7");
  EXPECT_TRUE(devices[2].UpLinkRules().empty());
}

// In end-node mode the rules tables hold the node's own frames: every row belongs to
// record 1 whatever its DeviceEUI says, and the other device elements keep their rules.
TEST(TableCsv, EndNodeRulesBelongToTheNode) {
  // Device 1 is the node record here. It gets a copy of device 2's rule so the replace below can
  // be seen dropping it: afterwards only the three imported rows remain.
  DeviceList devices = two_devices();
  devices[1].UpLinkRules().push_back(devices[2].UpLinkRules().front());
  // The rows carry an empty, an unknown and a known EUI. With node mode (false below) none is
  // matched against the devices, so all three go to record 1 in file order.
  const std::string csv =
      "DeviceEUI,Port,StartBit,NumberBits,PositionBit\n"
      ",7,0,1,0\n"
      "FFFFFFFFFFFFFFFF,8,0,1,0\n" +
      std::string(kEui2) + ",9,0,1,0\n";
  const ImportResult r = import_lorawan_csv(csv, CsvTable::Uplink, false, devices, false, "", english());
  EXPECT_EQ(problems_of(r), std::vector<std::string>{});
  ASSERT_EQ(devices[1].UpLinkRules().size(), 3u);
  EXPECT_EQ(devices[1].UpLinkRules()[0].Port(), "7");
  EXPECT_EQ(devices[1].UpLinkRules()[2].Port(), "9");
  // Replacing in node mode clears only record 1, so device 2 keeps its rule.
  EXPECT_EQ(devices[2].UpLinkRules().size(), 1u) << "a device the node mode does not show";

  // Without a DeviceEUI column, and appended after the node's rules.
  ASSERT_TRUE(import_lorawan_csv("Port,StartBit,NumberBits,PositionBit\n10,0,1,0\n",
                                 CsvTable::Uplink, true, devices, false, "", english())
                  .ok());
  // Appended after the three rows, the new rule lands at index 3.
  ASSERT_EQ(devices[1].UpLinkRules().size(), 4u);
  EXPECT_EQ(devices[1].UpLinkRules()[3].Port(), "10");

  // The node's rules are exported even when its element names no EUI, and come back.
  DeviceList node;
  // Record 1 gets rules but no DeviceEUI, which is the case the export must still cover.
  node[1].UpLinkRules() = devices[1].UpLinkRules();
  const TextRows rows = export_lorawan_csv(node, false, CsvTable::Uplink);
  ASSERT_EQ(rows.size(), 5u);
  DeviceList fresh;
  // fresh has only an EUI on record 1 and no rules; the exported file brings back all four.
  fresh[1].setText(DeviceText::DeviceEUI, kEui1);
  ASSERT_TRUE(import_lorawan_csv(write_csv(rows), CsvTable::Uplink, false, fresh, false, "", english())
                  .ok());
  EXPECT_EQ(fresh[1].UpLinkRules().size(), 4u);
}

// The RX2 column takes any text as the editor keeps it: a value the band's list does not
// hold is what the compiler uses, so an import must not refuse or change it.
TEST(TableCsv, Rx2DatarateIsTakenAsItStands) {
  DeviceList devices;
  // Removes the header's newline to add a seventh column, RX2_Datarate, which device_row's extra
  // argument then fills.
  const std::string csv = kDeviceHeader.substr(0, kDeviceHeader.size() - 1) + ";RX2_Datarate\n";
  // The band is EU868. Both SF12BW500 and the lower-case sf9bw125 come back unchanged and without
  // a report.
  const ImportResult r = import_lorawan_csv(
      csv + device_row("0000000000000001", ";SF12BW500") + device_row("0000000000000002", ";sf9bw125"),
      CsvTable::Devices, false, devices, true, "EU868", english());
  EXPECT_EQ(problems_of(r), std::vector<std::string>{});
  EXPECT_EQ(devices[1].RX2Datarate(), "SF12BW500");
  EXPECT_EQ(devices[2].RX2Datarate(), "sf9bw125");
}

namespace {

// Fills read-request rows 1..n with the address in column 2. A non-empty address also gets the
// mnemonic "m<row>" in column modbus_read::kColumns; an empty address leaves the whole row blank.
ModbusTables requests(const std::vector<std::string>& addresses) {
  ModbusTables t;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    t.read.setText(r, 2, addresses[i]);
    if (!addresses[i].empty()) t.read.setText(r, modbus_read::kColumns, "m" + std::to_string(r));
  }
  return t;
}

// Reads column 2 of rows 1..rows, so the expected vector also shows which rows are still empty.
std::vector<std::string> read_addresses(const ModbusTables& t, int rows) {
  std::vector<std::string> out;
  for (int r = 1; r <= rows; ++r) out.push_back(t.read.text(r, 2));
  return out;
}

}  // namespace

// Rows without data are skipped, a row with data but no Slave IP Address is reported,
// appended rows follow the last row that holds anything, and the export takes every
// request, also those below an empty row.
TEST(TableCsv, ModbusRowsWithoutDataAreSkipped) {
  // Row 2 is blank between two requests. The export must still reach row 3, and exported[2][1] is
  // its address.
  ModbusTables tables = requests({"10.0.0.1", "", "10.0.0.3"});
  const TextRows exported = export_modbus_csv(tables, CsvTable::ModbusRead);
  ASSERT_EQ(exported.size(), 3u);
  EXPECT_EQ(exported[2][1], "10.0.0.3");

  const std::string csv =
      "Enable,IP_Address,Port,Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position,Bit,Swap,"
      "SwapWord,Mnemonic\n"
      "Y,10.0.0.4,502,1,Holding Register,0,10,1000,0,200,,N,N,a\n"
      "Y,,,,,,,,,,,N,N,\n"
      ",,,,,,,,,,,,,\n"
      "Y,10.0.0.5,502,1,Holding Register,0,10,1000,0,300,,N,N,b\n";
  // Append mode. The second and third data lines hold only check-box values or nothing, so they
  // are skipped and imported is 2. The two requests land on rows 4 and 5, after row 3, the last
  // row holding anything.
  ImportResult r = import_modbus_csv(csv, CsvTable::ModbusRead, true, tables, english());
  EXPECT_EQ(problems_of(r), std::vector<std::string>{});
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(read_addresses(tables, 6),
            (std::vector<std::string>{"10.0.0.1", "", "10.0.0.3", "10.0.0.4", "10.0.0.5", ""}));

  // A row whose only value is a mnemonic counts as holding data, so the empty IP address is
  // reported instead of the row being skipped.
  r = import_modbus_csv("IP_Address,Mnemonic\n,orphan\n", CsvTable::ModbusRead, true, tables,
                        english());
  EXPECT_EQ(problems_of(r),
            std::vector<std::string>{
                "line 2, column IP_Address: the Slave IP Address is empty, but the row holds data"});
}

// Import reports come in the language of the text table the caller passes.
TEST(TableCsv, ReportsAreWordedByTheTextTable) {
  // A copy of the shared English table, so the instance from english() stays unchanged for the
  // other tests.
  TextTable texts = english();
  // Overrides two entries with German wording that the import and format_problem below read.
  texts.set(3050, "Zeile %d, Spalte %s: %s");
  texts.set(3067, "kein Gerät hat die Device EUI \"%s\"");
  DeviceList devices = two_devices();
  const ImportResult r = import_lorawan_csv("DeviceEUI,Port\n0000000000000000,5\n", CsvTable::Uplink,
                                            false, devices, true, "", texts);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(format_problem(r.problems[0], texts),
            "Zeile 2, Spalte DeviceEUI: kein Gerät hat die Device EUI \"0000000000000000\"");
  // With english() the line-and-column frame turns English but the detail stays German. The detail
  // is worded at import time from the table passed to the import; the frame is worded when
  // format_problem is called.
  EXPECT_EQ(format_problem(r.problems[0], english()),
            "line 2, column DeviceEUI: kein Gerät hat die Device EUI \"0000000000000000\"");
}

TEST(TableCsv, EnforcesCapacities) {
  std::string csv = "DeviceEUI,ApplicationKey,JoinEUI,ActivationMethod,DeviceAddress,DiagTimeOut\n";
  for (int i = 0; i < 1002; ++i) {
    char eui[17];
    // "%016X" pads i to sixteen upper-case hex digits, e.g. 1001 gives 00000000000003E9, so all
    // 1002 EUIs differ.
    std::snprintf(eui, sizeof eui, "%016X", i);
    csv += std::string(eui) + "," + kAppKey + ",0000000000000000,Over-the-Air Activation [OTAA],26011BDA,1\n";
  }
  DeviceList devices;
  ImportResult r = import_lorawan_csv(csv, CsvTable::Devices, false, devices, true, "", english());
  EXPECT_EQ(problems_of(r), (std::vector<std::string>{
                                "line 1002: the device table holds at most 1000 devices: this row "
                                "and the row after it are left out"}));
  EXPECT_EQ(r.imported, 1000);

  std::string rules = "DeviceEUI,Port,StartBit,NumberBits,PositionBit\n";
  for (int i = 0; i < 1026; ++i) rules += std::string(kEui1) + ",1,0,1,0\n";
  devices = two_devices();
  r = import_lorawan_csv(rules, CsvTable::Downlink, false, devices, true, "", english());
  EXPECT_EQ(problems_of(r), (std::vector<std::string>{
                                "line 1026: device 1 cannot hold more than 1024 downlink rules: "
                                "this row and its later rules are left out"}));
  EXPECT_EQ(devices[1].DownLinkRules().size(), 1024u);
}

namespace {

// Exports every LoRaWAN table of the project, empties its LoRaWAN file, imports the
// tables back, saves, and checks that the compiled images are the same bytes.
void expect_round_trip(const fs::path& project) {
  // Compiles first, to get the reference images before the LoRaWAN file is overwritten.
  const image::CompileResult before = image::Compile_Banks(project);
  ASSERT_TRUE(before.ok) << before.error;
  // Mode and band come from the project's ParGen.xml; the band is passed on to each import below.
  const LoRaWANSettings settings = read_lorawan_settings(project / "ParGen.xml");
  DeviceList devices;
  ASSERT_TRUE(load_lorawan_gateway(project / kLoRaWANFileName, settings.gatewayMode, devices).ok);
  // Only the device table uses ';' and the extra true flag; the rule tables use write_csv's
  // defaults, so the round trip covers both forms.
  const std::string devCsv = write_csv(export_lorawan_csv(devices, true, CsvTable::Devices), ';', true);
  const std::string upCsv = write_csv(export_lorawan_csv(devices, true, CsvTable::Uplink));
  const std::string downCsv = write_csv(export_lorawan_csv(devices, true, CsvTable::Downlink));

  // Imports into an empty list in the order Devices, Uplink, Downlink. In gateway mode a rule row
  // finds its device by EUI, so the devices must exist before their rules.
  DeviceList back;
  for (const auto& [table, csv] : {std::pair{CsvTable::Devices, devCsv},
                                   {CsvTable::Uplink, upCsv}, {CsvTable::Downlink, downCsv}}) {
    const ImportResult r = import_lorawan_csv(csv, table, false, back, true, settings.band, english());
    ASSERT_TRUE(r.ok()) << csv_table_name(table) << ": " << format_problem(r.problems.front());
  }
  // Overwrites the LoRaWAN file with the imported tables, so the second compile sees only what
  // came through CSV.
  ASSERT_TRUE(save_lorawan_gateway(back, true, project / kLoRaWANFileName));
  const image::CompileResult after = image::Compile_Banks(project);
  ASSERT_TRUE(after.ok) << after.error;
  // Both banks must match byte for byte.
  EXPECT_EQ(after.banks.bank1, before.banks.bank1);
  EXPECT_EQ(after.banks.bank2, before.banks.bank2);
}

}  // namespace

TEST(TableCsv, ExportThenImportCompilesToTheSameImages) {
  test::TempDir dir;
  // Copies the example into the temporary directory, because the round trip overwrites its LoRaWAN
  // file.
  fs::copy(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant", dir.path() / "example");
  expect_round_trip(dir.path() / "example");

  // A large project: 1000 devices, ABP and OTAA, with rules spread over them.
  fs::create_directories(dir.path() / "large");
  // The large project reuses the example's ParGen.xml, so its mode and band are the example's.
  fs::copy_file(dir.path() / "example" / "ParGen.xml", dir.path() / "large" / "ParGen.xml");
  DeviceList big;
  for (int d = 1; d <= DeviceList::size(); ++d) {
    char eui[17];
    // The EUI is the fixed prefix plus d in hex, e.g. d=1000 gives 70B3D500000003E8. The device
    // address takes its last four digits, giving 260103E8.
    std::snprintf(eui, sizeof eui, "%016llX", 0x70B3D50000000000ull + static_cast<unsigned long long>(d));
    TDeviceLoRa& dev = big[d];
    // Every seventh device is disabled, so disabled devices also go through the round trip.
    dev.setEnable(d % 7 != 0);
    dev.setText(DeviceText::DeviceEUI, eui);
    dev.setText(DeviceText::JoinEUI, "0000000000000000");
    // The name holds a comma, quotes and a semicolon, so it must be quoted whichever separator the
    // CSV uses.
    dev.setText(DeviceText::DeviceName, "Sensor, \"" + std::to_string(d) + "\"; hall");
    const bool otaa = d % 2 == 0;
    dev.setText(DeviceText::ActMethod, otaa ? kActMethodOTAA : kActMethodABP);
    // Even d is OTAA with an Application Key; odd d is ABP, with both session keys set to the same
    // value.
    dev.setText(otaa ? DeviceText::AppKey : DeviceText::NetSessKey, kAppKey);
    if (!otaa) dev.setText(DeviceText::AppSessKey, kAppKey);
    dev.setText(DeviceText::DevAdd, "2601" + std::string(eui).substr(12));
    // Class C on every third device, A otherwise; an RX2 value on every fifth device, empty on the
    // rest.
    dev.setText(DeviceText::ClassLoRa, d % 3 == 0 ? "C" : "A");
    dev.setText(DeviceText::DiagTimeOut, std::to_string(1000 * d));
    dev.setText(DeviceText::RX2Datarate, d % 5 == 0 ? "SF9BW125" : "");
    // d % 4 gives 0 to 3 rules of each kind, e.g. d=7 gets three uplink and three downlink rules.
    for (int u = 0; u < d % 4; ++u) {
      TRuleLoRa rule;
      rule.setText(RuleText::Port, std::to_string(1 + u));
      rule.setText(RuleText::StartBit, "0");
      rule.setText(RuleText::NumBits, "1");
      // d % 1500 keeps PosBit below 1500.
      rule.setText(RuleText::PosBit, std::to_string(d % 1500));
      // The tab is the one control character a cell may hold, so the mnemonic tests that it
      // survives the export and import.
      rule.setText(RuleText::Mnemonic, "column1\tcolumn2");
      dev.UpLinkRules().push_back(rule);
      // After the rule is pushed to the uplink list, the same object gets OnTimer and a Time
      // before it becomes the downlink rule, so the two lists differ.
      rule.setFlag(RuleFlag::OnTimer, true);
      rule.setText(RuleText::Time, "1000");
      dev.DownLinkRules().push_back(rule);
    }
  }
  ASSERT_TRUE(save_lorawan_gateway(big, true, dir.path() / "large" / kLoRaWANFileName));
  expect_round_trip(dir.path() / "large");
}

namespace {

// A random project the checks pass: devices of both methods and classes, names with
// separators, quotes, tabs and UTF-8, RX2 values in and out of the band's list, and
// rules of both kinds.
DeviceList random_devices(std::mt19937& rng, int count) {
  // pick(n) returns 0..n-1 from the next value of rng taken modulo n; every draw advances the
  // seeded sequence.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto hex = [&](int digits) {
    std::string out;
    // hex(digits) draws each character from the sixteen upper-case hex digits.
    for (int i = 0; i < digits; ++i) out += "0123456789ABCDEF"[pick(16)];
    return out;
  };
  // Seven RX2 choices, including empty and a lower-case value; rx2[pick(7)] takes one.
  const char* rx2[] = {"", "SF9BW125", "SF12BW125", "SF12BW500", "SF7BW250", "DR5", "sf9bw125"};
  const char* names[] = {"Tank; north", "\"Boiler\", 2", "Pump\tA", "Zähler €", " padded ", ""};
  DeviceList d;
  for (int r = 1; r <= count; ++r) {
    TDeviceLoRa& dev = d[r];
    dev.setEnable(pick(5) != 0);
    // Six fixed characters, eight random digits, then r in hex padded to two digits. That makes
    // sixteen characters, and the EUI differs for each row: r=5 ends in 05 and r=40 ends in 28.
    dev.setText(DeviceText::DeviceEUI, "70B3D5" + hex(8) + (r < 16 ? "0" : "") + [&] {
      char b[4];
      std::snprintf(b, sizeof b, "%X", r);
      return std::string(b);
    }());
    dev.setText(DeviceText::JoinEUI, hex(16));
    dev.setText(DeviceText::DeviceName, names[pick(6)]);
    const bool otaa = pick(2) == 0;
    dev.setText(DeviceText::ActMethod, otaa ? kActMethodOTAA : kActMethodABP);
    if (otaa) {
      dev.setText(DeviceText::AppKey, hex(32));
    } else {
      dev.setText(DeviceText::NetSessKey, hex(32));
      dev.setText(DeviceText::AppSessKey, hex(32));
    }
    dev.setText(DeviceText::DevAdd, hex(8));
    // C with chance one in three; otherwise a second draw picks A or empty.
    dev.setText(DeviceText::ClassLoRa, pick(3) == 0 ? "C" : pick(2) ? "A" : "");
    // The timeout is below 4000000000.
    dev.setText(DeviceText::DiagTimeOut, std::to_string(rng() % 4000000000u));
    dev.setText(DeviceText::RX2Datarate, rx2[pick(7)]);
    dev.setText(DeviceText::Mnemonic, pick(2) ? "dev" + std::to_string(r) : "");
    // Zero to three uplink rules, each with a random Enable flag.
    for (int u = pick(4); u > 0; --u) {
      TRuleLoRa up;
      up.setFlag(RuleFlag::Enable, pick(4) != 0);
      up.setText(RuleText::Port, std::to_string(1 + pick(200)));
      // Half of the rules get a two-byte test with a hex value, so StartTest-based rules also
      // round-trip.
      if (pick(2)) {
        up.setText(RuleText::StartTest, std::to_string(pick(10)));
        up.setText(RuleText::LenTest, "2");
        up.setFlag(RuleFlag::HexTest, true);
        up.setText(RuleText::ValueTest, hex(4));
      }
      up.setText(RuleText::StartBit, std::to_string(pick(8)));
      up.setText(RuleText::NumBits, std::to_string(1 + pick(8)));
      up.setText(RuleText::PosBit, std::to_string(pick(1400)));
      up.setText(RuleText::Mnemonic, names[pick(6)]);
      dev.UpLinkRules().push_back(up);
    }
    // Zero to two downlink rules, with random OnChange and OnTimer flags and Time in whole
    // thousands.
    for (int u = pick(3); u > 0; --u) {
      TRuleLoRa down;
      down.setText(RuleText::Port, std::to_string(1 + pick(200)));
      down.setText(RuleText::StartBit, std::to_string(pick(8)));
      down.setText(RuleText::NumBits, std::to_string(1 + pick(8)));
      down.setText(RuleText::PosBit, std::to_string(pick(1400)));
      down.setFlag(RuleFlag::OnChange, pick(2) == 0);
      down.setFlag(RuleFlag::OnTimer, pick(2) == 0);
      down.setText(RuleText::Time, std::to_string(1000 * (1 + pick(60))));
      dev.DownLinkRules().push_back(down);
    }
  }
  return d;
}

// Compiles the project, exports its rule tables (and in gateway mode its devices), imports
// them into a fresh project of the same mode, and compiles that: the same images.
void expect_random_round_trip(const fs::path& project, bool gatewayMode) {
  const image::CompileResult before = image::Compile_Banks(project);
  ASSERT_TRUE(before.ok) << before.error;
  DeviceList devices;
  ASSERT_TRUE(load_lorawan_gateway(project / kLoRaWANFileName, gatewayMode, devices).ok);
  std::vector<std::pair<CsvTable, std::string>> files;
  // In node mode the device table is not exported, only the two rule tables.
  for (CsvTable t : {CsvTable::Devices, CsvTable::Uplink, CsvTable::Downlink})
    if (gatewayMode || t != CsvTable::Devices)
      files.emplace_back(t, write_csv(export_lorawan_csv(devices, gatewayMode, t), ';', true));

  // Removes the LoRaWAN file, and the next load must report it missing, so fresh starts empty and
  // nothing of the old file carries over.
  fs::remove(project / kLoRaWANFileName);
  DeviceList fresh;
  ASSERT_TRUE(load_lorawan_gateway(project / kLoRaWANFileName, gatewayMode, fresh).missing);
  for (const auto& [table, csv] : files) {
    // The band is fixed to EU868 here instead of being read from ParGen.xml.
    const ImportResult r = import_lorawan_csv(csv, table, false, fresh, gatewayMode, "EU868", english());
    ASSERT_TRUE(r.ok()) << csv_table_name(table) << ": " << format_problem(r.problems.front());
  }
  ASSERT_TRUE(save_lorawan_gateway(fresh, gatewayMode, project / kLoRaWANFileName));
  const image::CompileResult after = image::Compile_Banks(project);
  ASSERT_TRUE(after.ok) << after.error;
  EXPECT_EQ(after.banks.bank1, before.banks.bank1);
  EXPECT_EQ(after.banks.bank2, before.banks.bank2);
}

}  // namespace

// Seeded random projects that pass every check, in both modes: export then import gives
// the images the project compiled to.
TEST(TableCsv, RandomSoundProjectsSurviveExportAndImport) {
  test::TempDir dir;
  // Reads the example's ParGen text once; each seed edits its own copy.
  const std::string parGen = test::read_file(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant" / "ParGen.xml");
  // Seeds 4, 8, ... 28 run in node mode, so 7 of the 28 projects are end nodes.
  for (unsigned seed = 1; seed <= 28; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const bool gatewayMode = seed % 4 != 0;
    const fs::path project = dir.path() / ("p" + std::to_string(seed));
    fs::create_directories(project);
    std::string text = parGen;
    if (!gatewayMode) {
      const std::string from = "<LoRaWAN_Mode>Gateway</LoRaWAN_Mode>";
      // Replaces the mode element in this seed's copy to switch the project to end-node mode.
      text.replace(text.find(from), from.size(), "<LoRaWAN_Mode>End Node</LoRaWAN_Mode>");
    }
    test::write_file(project / "ParGen.xml", text);
    // A gateway project gets 1 to 40 devices; a node project has only record 1.
    const DeviceList devices = random_devices(rng, gatewayMode ? 1 + static_cast<int>(rng() % 40) : 1);
    // The project must pass Check_Data_All before the round trip, so a failure below cannot come
    // from data the checks already refuse.
    const auto failures = Check_Data_All(devices, gatewayMode);
    ASSERT_TRUE(failures.empty()) << format_message(english(), failures.front().message);
    ASSERT_TRUE(save_lorawan_gateway(devices, gatewayMode, project / kLoRaWANFileName));
    expect_random_round_trip(project, gatewayMode);
  }
}

}  // namespace tq520::rules
