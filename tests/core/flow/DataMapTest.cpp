// The data map: the bits each rule and request touches, and what the map finds in them.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/text/Message.hpp"
#include "core/flow/DataMap.hpp"
#include "core/flow/MapText.hpp"
#include "core/text/TextTable.hpp"
#include "support/TempDir.hpp"

namespace {

using namespace tq520;
using namespace tq520::flow;

struct UplinkSpec {
  std::string port = "1";
  std::string pos = "0";
  std::string count = "1";
  std::string startTest{}, lenTest{}, value{};
  bool hex = false;
};

TRuleLoRa uplink(const UplinkSpec& s) {
  TRuleLoRa r;
  r.setText(RuleText::Port, s.port);
  r.setText(RuleText::StartTest, s.startTest);
  r.setText(RuleText::LenTest, s.lenTest);
  r.setFlag(RuleFlag::HexTest, s.hex);
  r.setText(RuleText::ValueTest, s.value);
  r.setText(RuleText::StartBit, "0");
  r.setText(RuleText::NumBits, s.count);
  r.setText(RuleText::PosBit, s.pos);
  r.setText(RuleText::Mnemonic, "up");
  return r;
}

TRuleLoRa downlink(const std::string& pos, const std::string& count) {
  TRuleLoRa r;
  r.setText(RuleText::Port, "1");
  r.setText(RuleText::StartBit, "0");
  r.setText(RuleText::NumBits, count);
  r.setText(RuleText::PosBit, pos);
  r.setText(RuleText::Mnemonic, "down");
  return r;
}

TDeviceLoRa& device(DeviceList& list, int n) {
  TDeviceLoRa& d = list[n];
  d.setText(DeviceText::DeviceEUI, "70B3D57E0000000" + std::to_string(n % 10));
  return d;
}

void read_row(ModbusTables& m, int r, const std::string& type, const std::string& pos,
              const std::string& points, const std::string& bit = "") {
  const std::vector<std::pair<int, std::string>> cells = {
      {modbus_read::IP_Address, "127.0.0.1"}, {modbus_read::Port, "502"},
      {modbus_read::Slave_ID, "1"}, {modbus_read::Type, type}, {modbus_read::Address, "0"},
      {modbus_read::NPoint, points}, {modbus_read::PollTime, "1000"},
      {modbus_read::MaxError, "0"}, {modbus_read::Position, pos}, {modbus_read::Bit, bit},
      {modbus_read::Swap, "N"}, {modbus_read::SwapWord, "N"}, {modbus_read::Mnemonic, "in"}};
  for (const auto& [c, v] : cells) m.read.setText(r, c, v);
}

void write_row(ModbusTables& m, int r, const std::string& type, const std::string& pos,
               const std::string& points, const std::string& bit = "") {
  const std::vector<std::pair<int, std::string>> cells = {
      {modbus_write::IP_Address, "127.0.0.1"}, {modbus_write::Port, "502"},
      {modbus_write::Slave_ID, "1"}, {modbus_write::Type, type}, {modbus_write::Address, "0"},
      {modbus_write::NPoint, points}, {modbus_write::PollTime, "0"},
      {modbus_write::OnChange, "Y"}, {modbus_write::OnCMD, "N"}, {modbus_write::MaxError, "0"},
      {modbus_write::Position, pos}, {modbus_write::Bit, bit}, {modbus_write::Swap, "N"},
      {modbus_write::SwapWord, "N"}, {modbus_write::Mnemonic, "out"}};
  for (const auto& [c, v] : cells) m.write.setText(r, c, v);
}

// A project held in memory, mapped as the compiler would take it.
struct Project {
  DeviceList devices;
  int fileDevices = 0;
  bool gatewayMode = true;
  ModbusTables modbus;
  int readRows = 0, writeRows = 0;

  TDeviceLoRa& dev(int n) {
    fileDevices = std::max(fileDevices, n);
    return device(devices, n);
  }
  void read(const std::string& type, const std::string& pos, const std::string& points,
            const std::string& bit = "") {
    read_row(modbus, ++readRows, type, pos, points, bit);
  }
  void write(const std::string& type, const std::string& pos, const std::string& points,
             const std::string& bit = "") {
    write_row(modbus, ++writeRows, type, pos, points, bit);
  }
  DataMap map() const {
    std::vector<Footprint> fp = lorawan_footprints(devices, gatewayMode, fileDevices);
    for (Footprint& f : modbus_footprints(modbus, readRows, writeRows)) fp.push_back(std::move(f));
    return build_data_map(std::move(fp));
  }
};

std::vector<Finding> of_kind(const DataMap& m, FindingKind k) {
  std::vector<Finding> out;
  for (const Finding& f : m.findings)
    if (f.kind == k) out.push_back(f);
  return out;
}

}  // namespace

// The bits of one source at the edges of the memory, and sources whose own check fails
// (they have no footprint at all).
TEST(DataMapFootprint, EdgesOfTheMemory) {
  struct Case {
    const char* what;
    void (*fill)(Project&);
    std::optional<std::pair<std::int64_t, std::int64_t>> bits;
  };
  const Case cases[] = {
      {"register read at 1498, one point",
       [](Project& p) { p.read("Holding Register", "1498", "1"); }, {{11984, 11999}}},
      {"input register read, three points",
       [](Project& p) { p.read("Input Register", "10", "3"); }, {{80, 127}}},
      {"register read at 1499 ends beyond the Modbus data",
       [](Project& p) { p.read("Holding Register", "1499", "1"); }, std::nullopt},
      {"status read at 1499, start bit 1, 7 points",
       [](Project& p) { p.read("Input Status", "1499", "7", "1"); }, {{11993, 11999}}},
      {"status read at 1499, start bit 1, 8 points, ends beyond",
       [](Project& p) { p.read("Coil Status", "1499", "8", "1"); }, std::nullopt},
      {"coil write at 10, start bit 7, 2 points",
       [](Project& p) { p.write("Coil Status", "10", "2", "7"); }, {{87, 88}}},
      {"holding register write at 5, 3 points",
       [](Project& p) { p.write("Holding Register", "5", "3"); }, {{40, 87}}},
      {"uplink at 1535, one byte",
       [](Project& p) { p.dev(1).UpLinkRules().push_back(uplink({.pos = "1535"})); },
       {{12280, 12287}}},
      {"uplink at 1535, two bytes, ends beyond",
       [](Project& p) {
         p.dev(1).UpLinkRules().push_back(uplink({.pos = "1535", .count = "2"}));
       },
       std::nullopt},
      {"downlink over the whole memory",
       [](Project& p) { p.dev(1).DownLinkRules().push_back(downlink("0", "1536")); },
       {{0, 12287}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    c.fill(p);
    const DataMap m = p.map();
    if (!c.bits) {
      EXPECT_TRUE(m.footprints.empty());
      continue;
    }
    ASSERT_EQ(m.footprints.size(), 1u);
    EXPECT_EQ(m.footprints[0].firstBit, c.bits->first);
    EXPECT_EQ(m.footprints[0].lastBit, c.bits->second);
  }
}

// Two sources of every pair of kinds sharing byte 20: only two writers conflict.
TEST(DataMapFindings, ConflictsBetweenEveryPairOfSourceKinds) {
  enum K { Up, Down, Read, Write };
  const auto add = [](Project& p, K k, int n) {
    switch (k) {
      case Up:
        // Different devices: no frame exception applies.
        p.dev(n).UpLinkRules().push_back(uplink({.pos = "20"}));
        break;
      case Down: p.dev(n).DownLinkRules().push_back(downlink("20", "1")); break;
      case Read: p.read("Holding Register", "19", "1"); break;  // bytes 19..20
      case Write: p.write("Coil Status", "20", "1", "3"); break;  // bit 20.3
    }
  };
  const char* names[] = {"uplink", "downlink", "modbus-read", "modbus-write"};
  for (K a : {Up, Down, Read, Write}) {
    for (K b : {Up, Down, Read, Write}) {
      if (b < a) continue;
      SCOPED_TRACE(std::string(names[a]) + " and " + names[b]);
      Project p;
      add(p, a, 1);
      add(p, b, 2);
      const DataMap m = p.map();
      ASSERT_EQ(m.footprints.size(), 2u);
      const bool bothWrite = (a == Up || a == Read) && (b == Up || b == Read);
      const auto conflicts = of_kind(m, FindingKind::Conflict);
      ASSERT_EQ(conflicts.size(), bothWrite ? 1u : 0u);
      EXPECT_EQ(m.hasProblems(), bothWrite || (!(a == Up || a == Read) && !(b == Up || b == Read)));
      if (bothWrite) {
        EXPECT_EQ(conflicts[0].sources, (std::vector<int>{0, 1}));
        EXPECT_EQ(conflicts[0].firstBit, a == Read && b == Read ? 152 : 160);
        EXPECT_EQ(conflicts[0].lastBit, 167);
      }
    }
  }
}

// Uplink rules of one device share bytes safely only when their frames cannot both match.
TEST(DataMapFindings, SameDeviceUplinkExceptions) {
  struct Case {
    const char* what;
    UplinkSpec a, b;
    bool conflict;
  };
  const Case cases[] = {
      {"different ports", {.port = "1"}, {.port = "2"}, false},
      {"same port, same test, different hex values",
       {.startTest = "0", .lenTest = "1", .value = "01", .hex = true},
       {.startTest = "0", .lenTest = "1", .value = "02", .hex = true}, false},
      {"same port, same test, hex and text values of different bytes",
       {.startTest = "2", .lenTest = "1", .value = "41", .hex = true},
       {.startTest = "2", .lenTest = "1", .value = "B"}, false},
      {"same port, no tests", {}, {}, true},
      {"same port, only one rule tests", {.startTest = "0", .lenTest = "1", .value = "A"}, {}, true},
      {"same port, tests at different starts",
       {.startTest = "0", .lenTest = "1", .value = "A"},
       {.startTest = "1", .lenTest = "1", .value = "B"}, true},
      {"same port, tests of different lengths",
       {.startTest = "0", .lenTest = "1", .value = "A"},
       {.startTest = "0", .lenTest = "2", .value = "BC"}, true},
      {"same port, same test, the same bytes written in hex and as text",
       {.startTest = "0", .lenTest = "1", .value = "41", .hex = true},
       {.startTest = "0", .lenTest = "1", .value = "A"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    UplinkSpec a = c.a, b = c.b;
    a.pos = b.pos = "7";
    p.dev(1).UpLinkRules().push_back(uplink(a));
    p.dev(1).UpLinkRules().push_back(uplink(b));
    const DataMap m = p.map();
    ASSERT_EQ(m.footprints.size(), 2u);
    EXPECT_EQ(of_kind(m, FindingKind::Conflict).size(), c.conflict ? 1u : 0u);
  }
  // The exception is for one device only: two devices on different ports still conflict.
  Project p;
  p.dev(1).UpLinkRules().push_back(uplink({.port = "1", .pos = "7"}));
  p.dev(2).UpLinkRules().push_back(uplink({.port = "2", .pos = "7"}));
  EXPECT_EQ(of_kind(p.map(), FindingKind::Conflict).size(), 1u);
}

// A third writer of another kind makes even exclusive uplink rules a conflict, and the
// finding names all three.
TEST(DataMapFindings, ConflictNamesEveryWriterOfTheBits) {
  Project p;
  p.dev(1).UpLinkRules().push_back(uplink({.port = "1", .pos = "4", .count = "2"}));
  p.dev(1).UpLinkRules().push_back(uplink({.port = "2", .pos = "4", .count = "2"}));
  p.read("Coil Status", "5", "3", "6");  // bits 5.6 .. 6.0
  const auto conflicts = of_kind(p.map(), FindingKind::Conflict);
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts[0].firstBit, 46);
  EXPECT_EQ(conflicts[0].lastBit, 47);
  EXPECT_EQ(conflicts[0].sources, (std::vector<int>{0, 1, 2}));
}

// A reader whose bits are written only in part: the unwritten bits are named, a stretch
// read by two readers is one finding naming both; a writer nobody reads is information.
TEST(DataMapFindings, UnwrittenAndUnreadBits) {
  Project p;
  p.dev(1).UpLinkRules().push_back(uplink({.pos = "10", .count = "2"}));  // bytes 10..11
  p.dev(1).DownLinkRules().push_back(downlink("10", "4"));               // bytes 10..13
  p.write("Coil Status", "13", "4", "6");                                // bits 13.6 .. 14.1
  p.read("Holding Register", "100", "1");                                // read by nobody
  p.write("Coil Status", "100", "16", "0");                              // written in full
  const DataMap m = p.map();
  ASSERT_EQ(m.footprints.size(), 5u);
  const auto unwritten = of_kind(m, FindingKind::Unwritten);
  ASSERT_EQ(unwritten.size(), 1u);
  EXPECT_EQ(unwritten[0].firstBit, 96);   // byte 12 bit 0
  EXPECT_EQ(unwritten[0].lastBit, 113);   // byte 14 bit 1
  EXPECT_EQ(unwritten[0].sources, (std::vector<int>{1, 3}));  // reads come before writes
  EXPECT_TRUE(m.hasProblems());
  EXPECT_TRUE(of_kind(m, FindingKind::Unread).empty());  // the writers are read, if in part

  Project q;
  q.dev(1).UpLinkRules().push_back(uplink({.pos = "10", .count = "2"}));
  q.read("Input Status", "50", "3", "2");
  const DataMap n = q.map();
  const auto unread = of_kind(n, FindingKind::Unread);
  ASSERT_EQ(unread.size(), 2u);
  EXPECT_EQ(unread[0].sources, std::vector<int>{0});
  EXPECT_EQ(unread[1].firstBit, 402);
  EXPECT_EQ(unread[1].lastBit, 404);
  EXPECT_FALSE(n.hasProblems());
}

// What the compiler does not take leaves no footprint: a disabled device (gateway mode),
// a disabled rule or request, a rule that fails its check. Enable of a request is read
// trimmed and upper-cased; in end-node mode every device counts.
TEST(DataMapFootprint, OnlyWhatTheCompilerTakes) {
  Project p;
  p.dev(1).setEnable(false);
  p.dev(1).UpLinkRules().push_back(uplink({.pos = "0"}));
  TRuleLoRa off = uplink({.pos = "0"});
  off.setFlag(RuleFlag::Enable, false);
  p.dev(2).UpLinkRules().push_back(off);
  p.dev(2).UpLinkRules().push_back(uplink({.port = "x", .pos = "0"}));  // fails its check
  p.dev(2).DownLinkRules().push_back(downlink("3", "1"));
  p.read("Holding Register", "0", "1");
  p.modbus.read.setText(1, modbus_read::Enable, "N");
  p.read("Holding Register", "0", "1");
  p.modbus.read.setText(2, modbus_read::Enable, " y ");
  p.read("Holding Register", "0", "0");  // fails its check
  DataMap m = p.map();
  ASSERT_EQ(m.footprints.size(), 2u);
  EXPECT_EQ(m.footprints[0].kind, SourceKind::Downlink);
  EXPECT_EQ(m.footprints[0].device, 2);
  EXPECT_EQ(m.footprints[1].kind, SourceKind::ModbusRead);
  EXPECT_EQ(m.footprints[1].row, 2);
  EXPECT_TRUE(of_kind(m, FindingKind::Conflict).empty());

  p.gatewayMode = false;
  m = p.map();
  ASSERT_EQ(m.footprints.size(), 3u);
  EXPECT_EQ(m.footprints[0].device, 1);
  EXPECT_EQ(of_kind(m, FindingKind::Conflict).size(), 1u);
}

// The same devices as the editor's full check warns about.
TEST(DataMapFindings, DuplicateEUIs) {
  DeviceList list;
  list[1].setText(DeviceText::DeviceEUI, "70b3d57e00000001");
  list[2].setText(DeviceText::DeviceEUI, "70B3D57E00000001");
  list[2].setEnable(false);
  list[3].setText(DeviceText::DeviceEUI, " 70B3D57E00000001 ");
  list[4].setText(DeviceText::DeviceEUI, "70B3D57E00000004");
  const auto found = duplicate_euis(list, true, 4);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].device, 2);
  EXPECT_EQ(found[1].device, 3);
  EXPECT_EQ(found[1].earlierDevice, 1);
  std::vector<int> warned;
  for (const LoRaWANCheckFailure& f : check_lorawan_rows(list, true, 4))
    if (f.warning) warned.push_back(f.device);
  EXPECT_EQ(warned, (std::vector<int>{2, 3}));
  EXPECT_TRUE(duplicate_euis(list, false, 4).empty());
}

// Two devices at one Device Address, as an import that keeps an OTAA device's address
// beside an ABP device of that address leaves them: a warning of the full check and a
// finding of the map, like a repeated EUI.
TEST(DataMapFindings, DuplicateDeviceAddresses) {
  DeviceList list;
  for (int d = 1; d <= 4; ++d) list[d].setText(DeviceText::DeviceEUI, "70B3D57E0000000" + std::to_string(d));
  list[1].setText(DeviceText::DevAdd, "26011bda");
  list[2].setText(DeviceText::DevAdd, "26011BDB");
  list[3].setText(DeviceText::DevAdd, " 26011BDA");
  list[4].setText(DeviceText::DevAdd, "");
  const auto found = duplicate_euis(list, true, 4);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, FindingKind::DuplicateDevAddr);
  EXPECT_EQ(found[0].device, 3);
  EXPECT_EQ(found[0].earlierDevice, 1);
  const DataMap map = join_data_map({}, {}, found);
  EXPECT_EQ(finding_text(built_in_english_texts(), map, map.findings[0]),
            "Duplicate Device Address: Device 3 repeats the Device Address  26011BDA of Device 1");
  EXPECT_FALSE(map.hasProblems());
  std::vector<std::string> warned;
  for (const LoRaWANCheckFailure& f : check_lorawan_rows(list, true, 4))
    if (f.warning) warned.push_back(format_message(built_in_english_texts(), f.message));
  EXPECT_EQ(warned, std::vector<std::string>{"Warning Device 3!! Its Device Address repeats the Device Address of Device 1"});
}

TEST(DataMapProject, FileThatCannotBeReadIsAnError) {
  tq520::test::TempDir tmp;
  std::ofstream(tmp.path() / kModbusFileName) << "<not xml";
  const ProjectMap r = map_project(tmp.path());
  EXPECT_NE(r.error.find(kModbusFileName), std::string::npos) << r.error;
  const ProjectMap empty = map_project(tmp.path() / "nothing-here");
  EXPECT_TRUE(empty.error.empty());
  EXPECT_TRUE(empty.map.footprints.empty());
}

// Which writers of a conflict take part in it: a writer that clashes with none of the
// others (an uplink rule on its own Port beside two of one Port) is left out.
TEST(DataMapFindings, ConflictPartsAreTheWritersThatClash) {
  Project p;
  p.dev(1).UpLinkRules().push_back(uplink({.port = "1", .pos = "4"}));
  p.dev(1).UpLinkRules().push_back(uplink({.port = "2", .pos = "4"}));
  p.dev(1).UpLinkRules().push_back(uplink({.port = "1", .pos = "4"}));
  const DataMap m = p.map();
  std::vector<int> parts;
  for (const ConflictPart& c : conflict_parts(m)) {
    EXPECT_EQ(m.findings[static_cast<std::size_t>(c.finding)].kind, FindingKind::Conflict);
    parts.push_back(c.footprint);
  }
  EXPECT_EQ(parts, (std::vector<int>{0, 2}));
}

// What colours each byte of the picture: the worst finding first, then who writes it;
// a status request's bits colour the bytes they lie in.
TEST(DataMapPicture, ByteUses) {
  Project p;
  p.dev(1).UpLinkRules().push_back(uplink({.pos = "0", .count = "2"}));  // bytes 0..1
  p.dev(1).DownLinkRules().push_back(downlink("1", "2"));                // bytes 1..2
  p.read("Holding Register", "10", "1");                                  // bytes 10..11
  p.read("Coil Status", "20", "3", "7");                                  // bits 20.7 .. 21.1
  p.read("Holding Register", "0", "1");                                   // bytes 0..1 again
  const std::vector<ByteUse> uses = byte_uses(p.map());
  ASSERT_EQ(uses.size(), 1536u);
  struct Case {
    int byte;
    ByteFill fill;
    bool read;
  };
  const Case cases[] = {{0, ByteFill::Conflict, false}, {1, ByteFill::Conflict, true},
                        {2, ByteFill::Unwritten, true}, {10, ByteFill::Modbus, false},
                        {20, ByteFill::Modbus, false},  {21, ByteFill::Modbus, false},
                        {22, ByteFill::Free, false},    {1535, ByteFill::Free, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(uses[static_cast<std::size_t>(c.byte)].fill, c.fill);
    EXPECT_EQ(uses[static_cast<std::size_t>(c.byte)].read, c.read);
  }
  EXPECT_EQ(uses[1].sources, (std::vector<int>{0, 1, 4}));
  EXPECT_TRUE(uses[22].sources.empty());
}
