// LoRaWAN records, their row operations and the OK check.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/rules/ListEnd.hpp"
#include "core/rules/LoRaWAN.hpp"

namespace tq520 {
namespace {

const std::string kKey32 = "000102030405060708090A0B0C0D0E0F";

// Builds a device that check_device passes: ABP with both session keys, 16-digit EUIs, an 8-digit
// address and a time-out in range. Each case below changes only a little of it, so the failure
// reported is the one that change causes.
TDeviceLoRa abp_device(const std::string& eui = "70B3D57ED0041A01") {
  TDeviceLoRa d;
  d.setText(DeviceText::DeviceEUI, eui);
  d.setText(DeviceText::JoinEUI, "0000000000000000");
  d.setText(DeviceText::ActMethod, kActMethodABP);
  d.setText(DeviceText::NetSessKey, kKey32);
  d.setText(DeviceText::AppSessKey, kKey32);
  d.setText(DeviceText::DevAdd, "26011BDA");
  d.setText(DeviceText::DiagTimeOut, "600000");
  return d;
}

// An uplink rule that check_uplink_rule passes: a port, and start, count and position inside their
// bounds (position 0 plus 4 bits stays well under 1536). Start Test is left unset, so its
// companion fields are never looked at.
TRuleLoRa uplink(const std::string& port = "2") {
  TRuleLoRa r;
  r.setText(RuleText::Port, port);
  r.setText(RuleText::StartBit, "0");
  r.setText(RuleText::NumBits, "4");
  r.setText(RuleText::PosBit, "0");
  return r;
}

// A downlink is the uplink's texts plus the OnChange flag; only the default port differs.
TRuleLoRa downlink(const std::string& port = "3") {
  TRuleLoRa r = uplink(port);
  r.setFlag(RuleFlag::OnChange, true);
  return r;
}

// Results are 0 for a pass, 1 for a wrong length after trimming, and 2 for the right length with a
// non-hex character. Length is tested first: "123456789" against 8 gives 1 although every
// character is a hex digit. The accented character plus seven digits is nine bytes but gives 2 and
// not 1, so length is counted in characters rather than bytes.
TEST(CheckStringHex, LengthThenDigits) {
  struct Case {
    const char* text;
    int n;
    int result;
  };
  const Case cases[] = {
      {"70b3d57ed0041A01", 16, 0},   {"  70B3D57ED0041A01 ", 16, 0}, {"70B3D57ED0041A0", 16, 1},
      {"70B3D57ED0041A0G", 16, 2},   {"", 0, 0},                     {"", 8, 1},
      {"26 11BDA", 8, 2},            {"\xC3\xA9""1234567", 8, 2},    {"123456789", 8, 1},
  };
  // Streaming the text names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(CheckStringHex(c.text, c.n), c.result) << c.text;
}

// check_device returns nothing on a pass. Otherwise it returns the failure with its message index,
// the row as its only argument, the Devices grid, and the row and column of the cell to point at.
TEST(LoRaWANDeviceCheck, FirstFailureWithItsTextAndCell) {
  struct Case {
    const char* name;
    void (*change)(TDeviceLoRa&);
    // With -1 the column is never compared.
    int index;  // -1: passes
    int column;
  };
  using T = DeviceText;
  // Each case edits the ABP device from abp_device; index is the message expected and column is
  // the cell it names.
  const Case cases[] = {
      {"valid ABP", [](TDeviceLoRa&) {}, -1, 0},
      {"lower-case EUI", [](TDeviceLoRa& d) { d.setText(T::DeviceEUI, "70b3d57ed0041a01"); }, -1, 0},
      {"EUI with blanks around", [](TDeviceLoRa& d) { d.setText(T::DeviceEUI, " 70B3D57ED0041A01 "); }, -1, 0},
      {"EUI of 15 digits", [](TDeviceLoRa& d) { d.setText(T::DeviceEUI, "70B3D57ED0041A0"); }, 5485, 2},
      {"EUI with a G", [](TDeviceLoRa& d) { d.setText(T::DeviceEUI, "70B3D57ED0041A0G"); }, 5486, 2},
      {"Join EUI of 15", [](TDeviceLoRa& d) { d.setText(T::JoinEUI, "000000000000000"); }, 5487, 3},
      {"Join EUI with an x", [](TDeviceLoRa& d) { d.setText(T::JoinEUI, "x000000000000000"); }, 5488, 3},
      {"no method", [](TDeviceLoRa& d) { d.setText(T::ActMethod, "  "); }, 5489, 5},
      {"ABP short network key", [](TDeviceLoRa& d) { d.setText(T::NetSessKey, ""); }, 5490, 6},
      {"ABP bad network key", [](TDeviceLoRa& d) { d.setText(T::NetSessKey, std::string(31, '0') + "Z"); }, 5491, 6},
      {"ABP short app session key", [](TDeviceLoRa& d) { d.setText(T::AppSessKey, "00"); }, 5492, 7},
      {"ABP bad app session key", [](TDeviceLoRa& d) { d.setText(T::AppSessKey, std::string(32, '-')); }, 5493, 7},
      {"ABP ignores the application key", [](TDeviceLoRa& d) { d.setText(T::AppKey, "junk"); }, -1, 0},
      // The compiler builds an ABP device from any method that is not OTAA, so the
      // session keys it sends are checked for such a method too.
      {"hand-edited ABP with a blank",
       [](TDeviceLoRa& d) {
         // OTAA is matched ignoring case and surrounding blanks (see the case below), but the ABP
         // constant with a trailing blank is not OTAA. Its empty network key therefore fails as in
         // the plain ABP case.
         d.setText(T::ActMethod, std::string(kActMethodABP) + " ");
         d.setText(T::NetSessKey, "");
       },
       5490, 6},
      {"unknown method is ABP",
       [](TDeviceLoRa& d) {
         // A method text that differs from both constants still takes the ABP path, so a one-digit
         // app session key fails on length.
         d.setText(T::ActMethod, "ABP");
         d.setText(T::AppSessKey, "1");
       },
       5492, 7},
      {"OTAA ignores the session keys",
       [](TDeviceLoRa& d) {
         // Under OTAA the session keys may be empty. Only the application key is checked, and
         // lower-case hex digits pass.
         d.setText(T::ActMethod, kActMethodOTAA);
         d.setText(T::NetSessKey, "");
         d.setText(T::AppSessKey, "");
         d.setText(T::AppKey, "00112233445566778899aabbccddeeff");
       },
       -1, 0},
      {"OTAA short application key", [](TDeviceLoRa& d) { d.setText(T::ActMethod, kActMethodOTAA); }, 5494, 8},
      {"OTAA in other case, bad key",
       [](TDeviceLoRa& d) {
         // The leading blank and lower case still select OTAA. The key of 32 G's has the right
         // length, so it fails with the digits message; the case above, whose key is empty, gets
         // the length message.
         d.setText(T::ActMethod, " over-the-air activation [otaa]");
         d.setText(T::AppKey, std::string(32, 'G'));
       },
       5495, 8},
      {"address of 7", [](TDeviceLoRa& d) { d.setText(T::DevAdd, "26011BD"); }, 5496, 9},
      {"address with a blank inside", [](TDeviceLoRa& d) { d.setText(T::DevAdd, "2601 BDA"); }, 5514, 9},
      {"time-out at its top", [](TDeviceLoRa& d) { d.setText(T::DiagTimeOut, "4294967295"); }, -1, 0},
      {"time-out above", [](TDeviceLoRa& d) { d.setText(T::DiagTimeOut, "4294967296"); }, 5497, 11},
      {"time-out negative", [](TDeviceLoRa& d) { d.setText(T::DiagTimeOut, "-1"); }, 5497, 11},
      {"time-out empty", [](TDeviceLoRa& d) { d.setText(T::DiagTimeOut, ""); }, 5497, 11},
      {"class, name, RX2 and mnemonic are free",
       [](TDeviceLoRa& d) {
         // check_device validates none of these three fields, whatever they hold.
         d.setText(T::ClassLoRa, "Z");
         d.setText(T::DeviceName, std::string(40, 'n'));
         d.setText(T::RX2Datarate, "SF99");
       },
       -1, 0},
  };
  for (const Case& c : cases) {
    // A fresh device per case keeps one case's edits out of the next.
    TDeviceLoRa d = abp_device();
    c.change(d);
    // The row passed in comes back both as the failure's row and as its only argument.
    const auto f = check_device(d, 7);
    if (c.index < 0) {
      // If a passing case fails, the message index it got is printed.
      EXPECT_FALSE(f) << c.name << ": " << (f ? f->message.index : 0);
      continue;
    }
    // ASSERT ends the test here if nothing failed, so f is never dereferenced while empty.
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->message.index, c.index) << c.name;
    EXPECT_EQ(f->message.args, std::vector<std::int64_t>{7}) << c.name;
    EXPECT_EQ(f->grid, LoRaWANGrid::Devices) << c.name;
    EXPECT_EQ(f->row, 7) << c.name;
    EXPECT_EQ(f->column, c.column) << c.name;
  }
}

// Shared case shape for both rule kinds; extra holds the message arguments that follow device and
// row.
struct RuleCase {
  const char* name;
  void (*change)(TRuleLoRa&);
  int index;  // -1: passes
  std::vector<std::int64_t> extra;
  int column;
};

// up selects both the base rule and the checker. Device 4 and row 9 are passed in and must come
// back as the first two arguments and as the device and row fields.
void expect_rule_cases(const std::vector<RuleCase>& cases, bool up) {
  for (const RuleCase& c : cases) {
    TRuleLoRa r = up ? uplink() : downlink();
    c.change(r);
    const auto f = up ? check_uplink_rule(r, 4, 9) : check_downlink_rule(r, 4, 9);
    if (c.index < 0) {
      EXPECT_FALSE(f) << c.name << ": " << (f ? f->message.index : 0);
      continue;
    }
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->message.index, c.index) << c.name;
    // Expected arguments are device and row followed by the extras; for example "number bytes 0"
    // expects {4, 9, 1536}.
    std::vector<std::int64_t> args{4, 9};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(f->message.args, args) << c.name;
    EXPECT_EQ(f->grid, up ? LoRaWANGrid::Uplink : LoRaWANGrid::Downlink) << c.name;
    EXPECT_EQ(f->device, 4) << c.name;
    EXPECT_EQ(f->row, 9) << c.name;
    EXPECT_EQ(f->column, c.column) << c.name;
  }
}

// Uplink cells: port 2, Start Test 3, Len Test 4, Value Test 6, start byte 7, number 8, position
// 9.
TEST(LoRaWANRuleCheck, Uplink) {
  using T = RuleText;
  // Sets the four Start Test fields together; below only start "0" is used.
  auto test = [](TRuleLoRa& r, const char* start, const char* len, bool hex, const char* value) {
    r.setText(T::StartTest, start);
    r.setText(T::LenTest, len);
    r.setFlag(RuleFlag::HexTest, hex);
    r.setText(T::ValueTest, value);
  };
  expect_rule_cases(
      {
          {"valid", [](TRuleLoRa&) {}, -1, {}, 0},
          {"empty port", [](TRuleLoRa& r) { r.setText(T::Port, ""); }, 5498, {}, 2},
          {"port 65536", [](TRuleLoRa& r) { r.setText(T::Port, "65536"); }, 5498, {}, 2},
          {"disabled rule with empty port",
           [](TRuleLoRa& r) {
             // A disabled rule is not checked, so its empty port passes.
             r.setFlag(RuleFlag::Enable, false);
             r.setText(T::Port, "");
           },
           -1, {}, 0},
          {"no start test: its companions are not looked at",
           [](TRuleLoRa& r) { r.setText(T::LenTest, "x"), r.setText(T::ValueTest, "zz"); }, -1, {}, 0},
          {"start test not a number",
           [](TRuleLoRa& r) { r.setText(T::StartTest, "a"); }, 5499, {}, 3},
          {"start test beyond the device's 16 bits",
           [](TRuleLoRa& r) { r.setText(T::StartTest, "65536"); }, 5499, {}, 3},
          {"len test missing", [](TRuleLoRa& r) { r.setText(T::StartTest, "0"); }, 5500, {}, 4},
          {"len test negative",
           [](TRuleLoRa& r) { r.setText(T::StartTest, "0"), r.setText(T::LenTest, "-2"); }, 5500, {}, 4},
          {"len test beyond the device's 16 bits",
           [](TRuleLoRa& r) { r.setText(T::StartTest, "0"), r.setText(T::LenTest, "65536"); }, 5500, {}, 4},
      },
      true);
  // Value Test against Len Test.
  struct TestCase {
    const char* name;
    const char* len;
    bool hex;
    const char* value;
    int index;
    std::vector<std::int64_t> extra;
  };
  // Value Test is measured against Len Test. Hex needs two digits per unit and is trimmed: len 2
  // needs 4 digits, so "ABC" fails with extras {2, 4} and " ABCD " passes. Text needs exactly len
  // characters and is not trimmed: " ab " is four characters, not three. The three accented
  // characters take six bytes yet pass len 3.
  const TestCase tests[] = {
      {"start 0 len 0 empty", "0", false, "", -1, {}},
      {"hex mixed case", "2", true, "aBcD", -1, {}},
      {"hex with blanks around", "2", true, " ABCD ", -1, {}},
      {"hex three digits", "2", true, "ABC", 5501, {2, 4}},
      {"hex with a G", "2", true, "ABCG", 5502, {}},
      {"text of three", "3", false, "a b", -1, {}},
      {"text of three non-ASCII", "3", false, "\xC3\xA9\xC3\xA9\xC3\xA9", -1, {}},
      {"text of two", "3", false, "ab", 5503, {3}},
      {"text blanks count", "3", false, " ab ", 5503, {3}},
  };
  // Each case sets Start Test to "0", so the value check is reached.
  for (const TestCase& t : tests) {
    TRuleLoRa r = uplink();
    test(r, "0", t.len, t.hex, t.value);
    // With device 1 and row 1 the arguments start {1, 1}, and every value failure names cell 6.
    const auto f = check_uplink_rule(r, 1, 1);
    if (t.index < 0) {
      EXPECT_FALSE(f) << t.name;
      continue;
    }
    ASSERT_TRUE(f) << t.name;
    EXPECT_EQ(f->message.index, t.index) << t.name;
    std::vector<std::int64_t> args{1, 1};
    args.insert(args.end(), t.extra.begin(), t.extra.end());
    EXPECT_EQ(f->message.args, args) << t.name;
    EXPECT_EQ(f->column, 6) << t.name;
  }
  // Bounds traced below: start byte up to 500, number from 1 to 1536, and position from 0 to 1535
  // with position plus number at most 1536. So 1535 + 1 = 1536 passes, and 1535 + 2 = 1537 fails
  // with extra 1536. An empty position fails like one out of range.
  expect_rule_cases(
      {
          {"start byte 501", [](TRuleLoRa& r) { r.setText(T::StartBit, "501"); }, 5504, {}, 7},
          {"start byte 500", [](TRuleLoRa& r) { r.setText(T::StartBit, "500"); }, -1, {}, 0},
          {"number bytes 0", [](TRuleLoRa& r) { r.setText(T::NumBits, "0"); }, 5505, {1536}, 8},
          {"number bytes 1537", [](TRuleLoRa& r) { r.setText(T::NumBits, "1537"); }, 5505, {1536}, 8},
          {"number bytes 1536 at 0", [](TRuleLoRa& r) { r.setText(T::NumBits, "1536"); }, -1, {}, 0},
          {"position 1536", [](TRuleLoRa& r) { r.setText(T::PosBit, "1536"); }, 5506, {1535}, 9},
          {"position empty", [](TRuleLoRa& r) { r.setText(T::PosBit, ""); }, 5506, {1535}, 9},
          {"1535 plus 1",
           [](TRuleLoRa& r) { r.setText(T::PosBit, "1535"), r.setText(T::NumBits, "1"); }, -1, {}, 0},
          {"1535 plus 2",
           [](TRuleLoRa& r) { r.setText(T::PosBit, "1535"), r.setText(T::NumBits, "2"); }, 5507, {1536}, 9},
      },
      true);
}

// Downlink cells differ from uplink ones: port 2, start byte 3, number 4, time 8, position 9. Time
// is checked only with OnTimer set, up to 100000000. Here 1000 + 537 = 1537 passes the 1536 limit.
TEST(LoRaWANRuleCheck, Downlink) {
  using T = RuleText;
  expect_rule_cases(
      {
          {"valid", [](TRuleLoRa&) {}, -1, {}, 0},
          {"port not a number", [](TRuleLoRa& r) { r.setText(T::Port, "p"); }, 5508, {}, 2},
          {"disabled with empty port",
           [](TRuleLoRa& r) { r.setFlag(RuleFlag::Enable, false), r.setText(T::Port, ""); }, -1, {}, 0},
          {"start byte -1", [](TRuleLoRa& r) { r.setText(T::StartBit, "-1"); }, 5509, {}, 3},
          {"number bytes 0", [](TRuleLoRa& r) { r.setText(T::NumBits, "0"); }, 5510, {1536}, 4},
          {"timer off, time not a number", [](TRuleLoRa& r) { r.setText(T::Time, "soon"); }, -1, {}, 0},
          {"timer on, time not a number",
           [](TRuleLoRa& r) { r.setFlag(RuleFlag::OnTimer, true), r.setText(T::Time, "soon"); }, 5511, {}, 8},
          {"timer on, time above",
           [](TRuleLoRa& r) { r.setFlag(RuleFlag::OnTimer, true), r.setText(T::Time, "100000001"); }, 5511, {}, 8},
          {"timer on, time at its top",
           [](TRuleLoRa& r) { r.setFlag(RuleFlag::OnTimer, true), r.setText(T::Time, "100000000"); }, -1, {}, 0},
          {"position 1536", [](TRuleLoRa& r) { r.setText(T::PosBit, "1536"); }, 5512, {1535}, 9},
          {"position plus number above",
           [](TRuleLoRa& r) { r.setText(T::PosBit, "1000"), r.setText(T::NumBits, "537"); }, 5513, {1536}, 9},
      },
      false);
}

// Check_Data returns the first failure or nothing. For a rule failure the arguments are the device
// row and the rule row.
TEST(LoRaWANCheckData, WalksDevicesInRowOrderThenTheirRules) {
  DeviceList list;
  list[1] = abp_device();
  list[1].UpLinkRules().push_back(uplink());
  // Row 4 empty; the device of row 5 is device 5.
  list[5] = abp_device("70B3D57ED0041A01");  // the same EUI twice is allowed
  // Two devices with the same EUI do not fail Check_Data.
  EXPECT_FALSE(Check_Data(list, true));

  list[5].DownLinkRules().push_back(downlink());
  list[5].DownLinkRules().push_back(downlink("70000"));
  // The second downlink of device 5 has port 70000, which fails, giving arguments {5, 2}.
  auto f = Check_Data(list, true);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->message.index, 5508);
  EXPECT_EQ(f->message.args, (std::vector<std::int64_t>{5, 2}));

  // An uplink failure of the same device comes first, and the device's own fields first
  // of all; a disabled device is checked too.
  list[5].UpLinkRules().push_back(uplink("x"));
  // The uplink with port "x" fails before the downlink failure: uplinks are checked before
  // downlinks of the same device.
  EXPECT_EQ(Check_Data(list, true)->message.index, 5498);
  // Disabling the device does not skip it. Its 15-digit Join EUI is reported ahead of both rule
  // failures, with only the device row as argument.
  list[5].setEnable(false);
  list[5].setText(DeviceText::JoinEUI, "000000000000000");
  f = Check_Data(list, true);
  EXPECT_EQ(f->message.index, 5487);
  EXPECT_EQ(f->message.args, std::vector<std::int64_t>{5});

  // A record that holds data without a Device EUI would be saved without its key.
  list[5].setText(DeviceText::DeviceEUI, "  ");
  // A blank EUI is the missing key, reported in cell 2 with the device row as argument.
  f = Check_Data(list, true);
  EXPECT_EQ(f->message.index, 3004);
  EXPECT_EQ(f->message.args, std::vector<std::int64_t>{5});
  EXPECT_EQ(f->column, 2);
  // An empty record is passed by, even with empty rules and its Enable box off.
  list[5] = TDeviceLoRa{};
  list[5].setEnable(false);
  list[5].UpLinkRules().resize(3);
  // Row 1 is valid and row 5 now counts as empty, so the whole list passes.
  EXPECT_FALSE(Check_Data(list, true));
}

// What a row holds decides where a list goes on: empty rows are passed by, rows with
// data but no key fail first, enabled or not.
TEST(LoRaWANCheckData, RulesWithoutTheirKey) {
  using T = RuleText;
  // An uplink is keyed by its port or its Start Test; a downlink only by its port. The second rule
  // always has port "x" and fails. A first rule with no content is passed by, so its case ends at
  // row 2.
  struct Case {
    const char* name;
    RuleKind kind;
    void (*change)(TRuleLoRa&);
    int index;  // -1: passes
  };
  // Flags alone and blank-only texts leave a rule empty. A rule with content but no key fails with
  // 3002 for uplinks and 3003 for downlinks, even when disabled. An uplink keyed by Start Test
  // goes through the normal check, where its empty port fails.
  const Case cases[] = {
      {"empty uplink", RuleKind::Uplink, [](TRuleLoRa& r) { r = TRuleLoRa{}; }, -1},
      {"only flags", RuleKind::Downlink,
       [](TRuleLoRa& r) { r = TRuleLoRa{}, r.setFlag(RuleFlag::OnTimer, true), r.setFlag(RuleFlag::OnCMD, true); }, -1},
      {"only blanks", RuleKind::Uplink, [](TRuleLoRa& r) { r = TRuleLoRa{}, r.setText(T::Mnemonic, " \t"); }, -1},
      {"uplink without port nor start test", RuleKind::Uplink, [](TRuleLoRa& r) { r.setText(T::Port, " "); }, 3002},
      {"disabled uplink with a mnemonic only", RuleKind::Uplink,
       [](TRuleLoRa& r) { r = TRuleLoRa{}, r.setFlag(RuleFlag::Enable, false), r.setText(T::Mnemonic, "m"); }, 3002},
      {"uplink keyed by its start test", RuleKind::Uplink,
       [](TRuleLoRa& r) { r.setText(T::Port, ""), r.setText(T::StartTest, "0"), r.setText(T::LenTest, "0"); }, 5498},
      {"downlink without port", RuleKind::Downlink, [](TRuleLoRa& r) { r.setText(T::Port, ""); }, 3003},
      {"downlink start test is no key", RuleKind::Downlink,
       [](TRuleLoRa& r) { r.setText(T::Port, ""), r.setText(T::StartTest, "1"); }, 3003},
  };
  for (const Case& c : cases) {
    DeviceList list;
    list[1] = abp_device();
    TRuleLoRa rule = c.kind == RuleKind::Uplink ? uplink() : downlink();
    c.change(rule);
    // rules(kind) gives the list for that kind; it is replaced by the changed rule followed by the
    // broken one.
    list[1].rules(c.kind) = {rule, c.kind == RuleKind::Uplink ? uplink("x") : downlink("x")};
    const auto f = Check_Data(list, true);
    ASSERT_TRUE(f) << c.name;  // the broken second rule is reached past an empty first
    if (c.index < 0) {
      EXPECT_EQ(f->row, 2) << c.name;
      continue;
    }
    EXPECT_EQ(f->message.index, c.index) << c.name;
    EXPECT_EQ(f->row, 1) << c.name;
    EXPECT_EQ(f->column, 2) << c.name;
    EXPECT_EQ(f->grid, c.kind == RuleKind::Uplink ? LoRaWANGrid::Uplink : LoRaWANGrid::Downlink)
        << c.name;
  }
}

// Check_Data_All collects every failure in row order, warnings included; Check_Data ignores
// warnings. EUIs are compared after trimming and upper-casing, and disabled devices count. A
// warning's arguments are the later row and the earlier one.
TEST(LoRaWANCheckData, RepeatedDeviceEUIsAreWarningsOfCheckAllOnly) {
  DeviceList list;
  list[1] = abp_device("70B3D57ED0041A01");
  list[2] = abp_device("70B3D57ED0041A02");
  list[4] = abp_device(" 70b3d57ed0041a01 ");  // the same after trimming and upper-casing
  list[4].setEnable(false);
  list[4].UpLinkRules().push_back(uplink("x"));
  list[6] = abp_device("70B3D57ED0041A02");
  // Each device at an address of its own: only the EUIs repeat.
  list[2].setText(DeviceText::DevAdd, "26011BDB");
  list[4].setText(DeviceText::DevAdd, "26011BDC");
  list[6].setText(DeviceText::DevAdd, "26011BDD");
  // The first error Check_Data returns is row 4's rule; the warning on that row is skipped.
  EXPECT_EQ(Check_Data(list, true)->message.index, 5498);  // the rule, not the warning

  const auto all = Check_Data_All(list, true);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[0].warning);
  EXPECT_EQ(all[0].message.index, 3005);
  EXPECT_EQ(all[0].message.args, (std::vector<std::int64_t>{4, 1}));
  EXPECT_EQ(all[0].row, 4);
  EXPECT_FALSE(all[1].warning);  // the device's rule after its warning
  EXPECT_EQ(all[1].message.index, 5498);
  EXPECT_TRUE(all[2].warning);
  EXPECT_EQ(all[2].message.args, (std::vector<std::int64_t>{6, 2}));

  list[4].UpLinkRules().clear();
  EXPECT_FALSE(Check_Data(list, true));  // warnings stop no save
  // With the rule gone, only the two warnings remain.
  EXPECT_EQ(Check_Data_All(list, true).size(), 2u);
  // With false, no repeated-EUI warnings are made.
  EXPECT_TRUE(Check_Data_All(list, false).empty());  // an end node has no device table
}

// With false, device fields are not checked, so row 2's bad EUI passes. With true, the first
// failure comes from row 1, whose Join EUI was never set.
TEST(LoRaWANCheckData, EndNodeChecksOnlyRules) {
  DeviceList list;
  // The placeholder end node: its identity comes from the parameter file.
  list[1].setText(DeviceText::DeviceEUI, "0001020304050607");
  list[1].UpLinkRules().push_back(uplink());
  // An empty rule after a valid one in row 1 is passed by.
  list[1].UpLinkRules().push_back(TRuleLoRa{});  // empty: skipped by the save
  list[2] = abp_device("bad");
  EXPECT_FALSE(Check_Data(list, false));
  EXPECT_EQ(Check_Data(list, true)->message.index, 5487);  // gateway mode checks the device

  // The downlink's port 70000 fails even in end-node mode, with arguments {1, 1}.
  list[1].DownLinkRules().push_back(downlink("70000"));
  auto f = Check_Data(list, false);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->message.index, 5508);
  EXPECT_EQ(f->message.args, (std::vector<std::int64_t>{1, 1}));

  // The other device elements of the file are compiled too, and written back as read:
  // an empty enabled rule among them is what the compiler reads.
  list[1].DownLinkRules().clear();
  // In end-node mode an empty default rule, alone in row 3, is reported as a rule without its key,
  // with arguments {3, 1} and device 3.
  list[3].UpLinkRules().push_back(TRuleLoRa{});
  f = Check_Data(list, false);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->message.index, 3002);
  EXPECT_EQ(f->message.args, (std::vector<std::int64_t>{3, 1}));
  EXPECT_EQ(f->device, 3);
}

// Device records named by their EUI, with a rule count per kind, so a move shows.
std::string names(const DeviceList& list, int rows) {
  std::string s;
  for (int r = 1; r <= rows; ++r) {
    const TDeviceLoRa& d = list[r];
    s += (d.DeviceEUI().empty() ? "-" : d.DeviceEUI()) + "/" +
         std::to_string(d.UpLinkRules().size()) + std::to_string(d.DownLinkRules().size()) + " ";
  }
  return s;
}

TEST(LoRaWANDeviceList, RowOperationsMoveWholeRecords) {
  DeviceList list;
  // Row r gets EUI "Dr", r uplinks and one downlink; row 2 is disabled and row 1000 holds "LAST".
  auto fill = [&] {
    list.reset();
    for (int r = 1; r <= 3; ++r) {
      list[r].setText(DeviceText::DeviceEUI, "D" + std::to_string(r));
      list[r].setEnable(r != 2);
      for (int i = 0; i < r; ++i) list[r].UpLinkRules().push_back(uplink());
      list[r].DownLinkRules().push_back(downlink());
    }
    list[1000].setText(DeviceText::DeviceEUI, "LAST");
  };

  fill();
  // Deleting row 2 shifts every later record up: D3 reaches row 2, LAST reaches 999, and row 1000
  // becomes a new default record.
  list.deleteRecord(2);
  EXPECT_EQ(names(list, 4), "D1/11 D3/31 -/00 -/00 ");
  EXPECT_EQ(list[999].DeviceEUI(), "LAST");
  EXPECT_EQ(list[1000], TDeviceLoRa{});  // a new device: enabled, empty, no rules
  EXPECT_TRUE(list[1000].Enable());

  fill();
  // Inserting at row 2 shifts records down: a default record fills row 2, and the record in row
  // 1000 is lost.
  list.insertRecord(2);
  EXPECT_EQ(names(list, 4), "D1/11 -/00 D2/21 D3/31 ");
  EXPECT_FALSE(list[3].Enable());  // the record moved, its flag with it
  EXPECT_EQ(list[2], TDeviceLoRa{});
  EXPECT_EQ(list[1000].DeviceEUI(), "");  // the last record dropped off the end

  fill();
  // Deleting or inserting at the last row only clears it; earlier rows stay where they are.
  list.deleteRecord(1000);
  EXPECT_EQ(list[1000], TDeviceLoRa{});
  list.insertRecord(1000);
  EXPECT_EQ(list[1000], TDeviceLoRa{});
  EXPECT_EQ(names(list, 3), "D1/11 D2/21 D3/31 ");
}

TEST(LoRaWANDeviceList, ResetLeavesOnlyNewDevicesAfterAnyEdits) {
  // Each case edits some records, moves them with the row operations, then resets.
  struct Case {
    std::vector<int> written;
    std::vector<int> inserts, deletes;
  };
  // Each case lists rows written, then insert rows, then delete rows, applied in that order before
  // reset.
  const std::vector<Case> cases = {
      {{}, {}, {}},          {{1}, {}, {}},     {{5}, {1, 1, 1}, {}},
      {{3}, {}, {1}},        {{999}, {2}, {}},  {{2, 40}, {1, 40, 41}, {3}},
      {{1000}, {}, {1000}},
  };
  for (const Case& c : cases) {
    DeviceList list;
    for (const int r : c.written) {
      list[r].setText(DeviceText::DeviceEUI, "D" + std::to_string(r));
      list[r].UpLinkRules().push_back(uplink());
    }
    for (const int r : c.inserts) list.insertRecord(r);
    for (const int r : c.deletes) list.deleteRecord(r);
    list.reset();
    const DeviceList& after = list;
    int changed = 0;
    // Rows run from 1 to DeviceList::size(); after reset every one must equal a default record.
    for (int r = 1; r <= DeviceList::size(); ++r) changed += after[r] == TDeviceLoRa{} ? 0 : 1;
    EXPECT_EQ(changed, 0) << c.written.size() << " written";
  }
}

// The devices in use reach the last row that holds anything, after writes and row
// operations; the walks that stop there still find a device in the list's last row.
TEST(LoRaWANDeviceList, DevicesInUseReachTheLastRowThatHoldsAnything) {
  struct Case {
    std::vector<int> written;
    std::vector<int> inserts, deletes;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}},   {{1}, {}, {}},   {{5}, {1, 1, 1}, {}}, {{3}, {}, {1}},
      {{999}, {2}, {}}, {{2, 40}, {1, 40, 41}, {3}}, {{1000}, {}, {}}, {{1000}, {}, {1000}},
  };
  for (const Case& c : cases) {
    DeviceList list;
    // Writing an uplink into a row gives it content.
    for (const int r : c.written) list[r].UpLinkRules().push_back(uplink());
    for (const int r : c.inserts) list.insertRecord(r);
    for (const int r : c.deletes) list.deleteRecord(r);
    const DeviceList& read = list;
    int last = 0;
    // Finds the last row that device_content does not call empty; devices_in_use must reach at
    // least that far.
    for (int r = 1; r <= DeviceList::size(); ++r)
      if (device_content(read[r]) != RowContent::Empty) last = r;
    EXPECT_GE(devices_in_use(list), last) << c.written.size() << " written";
    list.reset();
    // After reset no device is in use.
    EXPECT_EQ(devices_in_use(list), 0);
  }

  DeviceList list;
  // A device in the last row is still checked: its short Join EUI fails with that row as the
  // argument, and blanking its EUI gives the missing-key failure.
  list[DeviceList::size()] = abp_device();
  list[DeviceList::size()].setText(DeviceText::JoinEUI, "0");
  const auto f = Check_Data(list, true);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->message.args, std::vector<std::int64_t>{DeviceList::size()});
  list[DeviceList::size()].setText(DeviceText::JoinEUI, "0000000000000000");
  list[DeviceList::size()].setText(DeviceText::DeviceEUI, "");
  EXPECT_EQ(Check_Data(list, true)->message.index, 3004);
}

TEST(LoRaWANDeviceList, CopiesAreIndependentAndRecordsStayInPlace) {
  DeviceList list;
  TDeviceLoRa& first = list[1];
  first.setText(DeviceText::DeviceEUI, "D1");
  list[1000].setText(DeviceText::DeviceEUI, "LAST");  // makes every record in between
  // Writing row 1000 does not move row 1, so the reference taken earlier stays valid.
  EXPECT_EQ(&first, &list[1]);
  EXPECT_EQ(first.DeviceEUI(), "D1");

  // A copy has its own records: a rule added to it and a reset of the source each leave the other
  // untouched.
  DeviceList copy = list;
  copy[1].UpLinkRules().push_back(uplink());
  list.reset();
  EXPECT_EQ(copy[1].DeviceEUI(), "D1");
  EXPECT_EQ(copy[1].UpLinkRules().size(), 1u);
  EXPECT_EQ(copy[1000].DeviceEUI(), "LAST");
  EXPECT_EQ(std::as_const(list)[1000], TDeviceLoRa{});

  DeviceList assigned;
  assigned[3].setText(DeviceText::DeviceEUI, "D3");
  // Assignment replaces every record, so row 3's earlier EUI is gone.
  assigned = copy;
  EXPECT_EQ(assigned[1000].DeviceEUI(), "LAST");
  EXPECT_EQ(std::as_const(assigned)[3], TDeviceLoRa{});
  TDeviceLoRa& kept = assigned[2];
  assigned[999].setText(DeviceText::DeviceEUI, "x");
  // Writing row 999 leaves the reference to row 2 valid.
  EXPECT_EQ(&kept, &assigned[2]);

  // Copies of a list of a few records, made and assigned, keep their records in place
  // as the rows after them are made.
  DeviceList few;
  few[2].setText(DeviceText::DeviceEUI, "F2");
  DeviceList madeCopy = few;
  DeviceList assignedCopy;
  assignedCopy = few;
  // Both a copy-constructed and an assigned copy are checked the same way.
  for (DeviceList* c : {&madeCopy, &assignedCopy}) {
    TDeviceLoRa& early = (*c)[2];
    (*c)[900].setText(DeviceText::DeviceEUI, "F900");
    EXPECT_EQ(&early, &(*c)[2]);
    EXPECT_EQ(early.DeviceEUI(), "F2");
  }
}

TEST(LoRaWANLists, RX2ItemsByBandAndKeyEditability) {
  const std::vector<std::string> us{"SF12BW500", "SF11BW500", "SF10BW500", "SF9BW500",
                                    "SF8BW500",  "SF7BW500",  ""};
  const std::vector<std::string> other{"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125",
                                       "SF8BW125",  "SF7BW125",  "SF7BW250",  ""};
  // Only the exact text "US915" gives the 500 kHz list. Every other band, including lower-case
  // "us915" and an empty one, gets the 125 kHz list plus SF7BW250. Both lists end in an empty
  // entry.
  EXPECT_EQ(RX2_SL("US915"), us);
  for (const char* band : {"EU868", "KR920", "AS923", "", "us915"}) EXPECT_EQ(RX2_SL(band), other) << band;

  struct Case {
    const char* method;
    KeyEditability keys;
  };
  // With no method, all three keys are editable. OTAA, matched ignoring case and surrounding
  // blanks, makes both session keys read-only and leaves the application key editable. ABP, or any
  // other non-empty text, makes only the application key read-only.
  const Case cases[] = {
      {"", {false, false, false}},
      {kActMethodABP, {false, false, true}},
      {kActMethodOTAA, {true, true, false}},
      {"OVER-THE-AIR ACTIVATION [OTAA] ", {true, true, false}},
      {"anything else", {false, false, true}},
  };
  for (const Case& c : cases) {
    const KeyEditability k = key_editability(c.method);
    EXPECT_EQ(k.netSessKeyReadOnly, c.keys.netSessKeyReadOnly) << c.method;
    EXPECT_EQ(k.appSessKeyReadOnly, c.keys.appSessKeyReadOnly) << c.method;
    EXPECT_EQ(k.appKeyReadOnly, c.keys.appKeyReadOnly) << c.method;
  }
}

}  // namespace
}  // namespace tq520
