// Bank 2, LoRaWAN area: header, addresses, device and rule records from the LoRaWAN file.
#include <gtest/gtest.h>

#include "ImageTestSupport.hpp"

namespace tq520::image::test {
namespace {

// The header is 36 bytes, so records start at 32768 + 36. Header addresses are the bank offset
// plus 0x80000, so 32804 = 0x8024 is stored as 0x88024.
constexpr std::size_t kArea = 32768;     // LoRaWAN area offset in bank 2
constexpr std::size_t kDevices = 32804;  // first device record

TEST(LoRaWANArea, EmptyProjectHeaderPointsEverythingAt0x88024) {
  const CompileResult r = compile_files("", "", "");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& b = r.banks.bank2;
  // With no files there are no devices or rules. The device list, rule list and text all point at
  // 0x88024, and the text starts where the first device record would.
  EXPECT_EQ(b.size(), 38664u);  // 32768 + 36 + the 5860 bytes of the EU868 text
  EXPECT_EQ(slice(b, 0, 32768), std::vector<std::uint8_t>(32768, 0));
  // Without a parameter file the settings from offset 20 stay zero, unlike an empty parameter
  // file, whose defaults appear in the HeaderField cases.
  EXPECT_EQ(slice(b, kArea, 36), hex("00000000 00000000 24800800 24800800 24800800 00000000"
                                     "00 00 00 00 00000000 00 000000"));
  EXPECT_EQ(slice(b, kDevices, 2), hex("7B 0A"));  // "{\n"
}

TEST(LoRaWANArea, OneDeviceAddressExample) {
  // The uplink carries two bytes of hex test data; the downlink carries none.
  const std::string lora = lorawan_xml(device_xml(
      kAbpDevice, uplink("StartTest=\"0\" LenTest=\"2\" HexTest=\"Y\" ValueTest=\"0102\""),
      downlink()));
  const CompileResult r = compile_files(pargen_xml(""), lora, "");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& b = r.banks.bank2;
  // D = 1, R = 2: device list 0x88024, rule list 0x88084, text at 0x880B6.
  EXPECT_EQ(slice(b, kArea, 20), hex("01000000 02000000 24800800 84800800 B6800800"));
  EXPECT_EQ(slice(b, kArea + 20, 4), hex("11 11 00 00"));  // gateway mode
  const std::size_t rules = kDevices + 96;
  EXPECT_EQ(slice(b, rules + 8, 4), hex("B4 80 08 00"));       // uplink test data
  // A rule without test data still gets an address, that of the next free byte.
  EXPECT_EQ(slice(b, rules + 24 + 8, 4), hex("B6 80 08 00"));  // downlink: where the text begins
  // 32948 = 0x80B4 and 32950 = 0x80B6 are the bank offsets of the addresses above.
  EXPECT_EQ(slice(b, 32948, 2), hex("01 02"));
  EXPECT_EQ(slice(b, 32950, 2), hex("7B 0A"));
  EXPECT_EQ(b.back(), 0);
}

// Device records are 96 bytes: 0 DevEUI, 8 JoinEUI, 16 name, then the network session, application
// session and application keys at 32, 48 and 64. The address is at 80, the class at 84, the
// diagnostic timeout at 88 and the RX2 rate at 92.
struct DeviceCase {
  const char* name;
  const char* pargen;      // elements, or nullptr for none
  const char* attrs;       // replaces the named attributes of the default device
  std::size_t offset;      // in the device record
  const char* bytes;
};

// The default device with some attributes replaced.
std::string device_attrs(std::string_view replace) {
  // Each name="value" pair in replace, separated by blanks, overwrites that attribute of the
  // default device, found after a blank or at the very start. A pair whose name is absent is
  // appended. The value is copied with its quotes and must contain none itself.
  std::string attrs = kAbpDevice;
  std::size_t p = 0;
  while (p < replace.size()) {
    const std::size_t eq = replace.find('=', p);
    const std::size_t q1 = replace.find('"', eq);
    const std::size_t q2 = replace.find('"', q1 + 1);
    const std::string name(replace.substr(p, eq - p));
    const std::string value(replace.substr(q1, q2 - q1 + 1));
    const std::size_t at = attrs.find(" " + name + "=");
    const std::size_t start = at == std::string::npos ? 0 : at + 1;
    // Enable is first and has no blank before it, so a name at position 0 also counts as present.
    if (at == std::string::npos && attrs.rfind(name + "=", 0) != 0) {
      attrs += " " + name + "=" + value;
    } else {
      const std::size_t v1 = attrs.find('"', start);
      const std::size_t v2 = attrs.find('"', v1 + 1);
      attrs.replace(start, v2 - start + 1, name + "=" + value);
    }
    p = q2 + 1;
    while (p < replace.size() && replace[p] == ' ') ++p;
  }
  return attrs;
}

// Removes one attribute from the default device.
std::string device_without(std::string_view name) {
  std::string attrs = kAbpDevice;
  // The name must come after the first attribute, since it is searched with its leading blank. The
  // blank, name and quoted value are all erased.
  const std::size_t at = attrs.find(" " + std::string(name) + "=");
  const std::size_t v1 = attrs.find('"', at);
  const std::size_t v2 = attrs.find('"', v1 + 1);
  attrs.erase(at, v2 - at + 1);
  return attrs;
}

class DeviceField : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceField, StoresExpectedBytes) {
  const DeviceCase& c = GetParam();
  const std::string lora = lorawan_xml(device_xml(device_attrs(c.attrs), "", ""));
  // Unless a case gives its own elements, the header RX2 rate is SF10BW125, code 02, which a
  // device with an empty rate takes.
  const CompileResult r =
      compile_files(pargen_xml(c.pargen ? c.pargen : "<LoRaWAN_RX2_Datarate>SF10BW125</LoRaWAN_RX2_Datarate>"),
                    lora, "");
  ASSERT_TRUE(r.ok) << r.error;
  const auto want = hex(c.bytes);
  EXPECT_EQ(slice(r.banks.bank2, kDevices + c.offset, want.size()), want);
}

// Addresses and EUIs are padded on the left to full length and stored least significant byte
// first. Keys are padded the same way but kept in written order. An invalid hex pair such as "1G"
// or "ZZ" becomes 00, and names are cut to 16 bytes. The class must match exactly, so "c" gives A
// (0x20). OTAA, matched after trimming and regardless of case, puts 01 after the class byte. A
// DiagTimeOut that is not a number becomes 0. RX2 names are trimmed and caseless, and one not
// known for the band takes the header rate.
INSTANTIATE_TEST_SUITE_P(
    Conversions, DeviceField,
    ::testing::Values(
        DeviceCase{"DeviceAddressLeastSignificantFirst", nullptr, "DeviceAddress=\"26011BDA\"", 80,
                   "DA 1B 01 26"},
        DeviceCase{"DeviceAddressTrimmed", nullptr, "DeviceAddress=\" 26011BDA \"", 80,
                   "DA 1B 01 26"},
        DeviceCase{"DeviceAddressPadded", nullptr, "DeviceAddress=\"1bda\"", 80, "DA 1B 00 00"},
        DeviceCase{"DevEuiReversed", nullptr, "DeviceEUI=\"70B3D57ED0041A01\"", 0,
                   "01 1A 04 D0 7E D5 B3 70"},
        DeviceCase{"JoinEuiOfOneDigit", nullptr, "JoinEUI=\"1\"", 8, "01 00 00 00 00 00 00 00"},
        DeviceCase{"NetworkKeyOfOneDigit", nullptr, "NetworkSessionKey=\"1\"", 32,
                   "00000000000000000000000000000001"},
        DeviceCase{"KeysInWrittenOrder", nullptr,
                   "ApplicationSessionKey=\"000102030405060708090A0B0C0D0E0F\"", 48,
                   "000102030405060708090A0B0C0D0E0F"},
        DeviceCase{"InvalidPairGivesZero", nullptr, "DeviceAddress=\"1G2233ZZ\"", 80,
                   "00 33 22 00"},
        DeviceCase{"NameCutTo16", nullptr, "DeviceName=\"ABCDEFGHIJKLMNOPQRST\"", 16,
                   "4142434445464748494A4B4C4D4E4F50 00"},
        DeviceCase{"ClassA", nullptr, "Class=\"A\"", 84, "20 00 00 00"},
        DeviceCase{"ClassC", nullptr, "Class=\"C\"", 84, "22 00 00 00"},
        DeviceCase{"ClassLowerCaseIsA", nullptr, "Class=\"c\"", 84, "20 00 00 00"},
        DeviceCase{"Otaa", nullptr,
                   "ActivationMethod=\" over-the-air activation [otaa]\" ApplicationKey=\"1\"", 64,
                   "00000000000000000000000000000001 01000000 20010000"},
        DeviceCase{"DiagTimeOutMax", nullptr, "DiagTimeOut=\"4294967295\"", 88, "FF FF FF FF"},
        DeviceCase{"DiagTimeOutNotANumber", nullptr, "DiagTimeOut=\"soon\"", 88, "00 00 00 00"},
        DeviceCase{"Rx2LowerCaseWithBlank", nullptr, "RX2_Datarate=\"sf9bw125 \"", 92, "03 000000"},
        DeviceCase{"Rx2EmptyTakesHeaderDataRate", nullptr, "RX2_Datarate=\"\"", 92, "02"},
        DeviceCase{"Rx2Sf7Bw250InEu868", nullptr, "RX2_Datarate=\"SF7BW250\"", 92, "06"},
        DeviceCase{"Rx2Sf7Bw250InUs915FallsBack",
                   "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_RX2_Datarate>SF8BW500"
                   "</LoRaWAN_RX2_Datarate>",
                   "RX2_Datarate=\"SF7BW250\"", 92, "0C"},
        DeviceCase{"Rx2Us915Name",
                   "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band>", "RX2_Datarate=\"SF7BW500\"", 92,
                   "0D"}),
    [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

TEST(LoRaWANArea, DeviceWithoutOptionalAttributes) {
  // Without Class the device is class A (0x20). With no parameter file, its empty RX2 rate takes
  // the header rate 00.
  std::string attrs = device_without("Class");
  const std::string lora = lorawan_xml(device_xml(attrs, "", ""));
  const CompileResult r = compile_files("", lora, "");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(slice(r.banks.bank2, kDevices + 84, 9), hex("20000000 00000000 00"));
}

// Rule records are 24 bytes, little-endian: 0 device index, 2 port, 4 test start, 6 test length, 8
// test-data address, 12 timer, 16 StartBit, 18 PositionBit, 20 NumberBits, 22 flags.
struct RuleCase {
  const char* name;
  bool downlinkRule;
  const char* extra;      // attributes replacing the defaults of the rule
  std::size_t offset;     // in the rule record
  const char* bytes;
  const char* testData;   // expected test-data bytes (uplink)
};

class RuleField : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleField, StoresExpectedBytes) {
  const RuleCase& c = GetParam();
  // Attributes given first win: pugixml would reject duplicates, so the defaults are
  // only appended for names the case does not give.
  auto rule = [&](bool down) {
    std::string s = std::string("<Rule ") + c.extra;
    auto add = [&](const char* name, const char* value) {
      if (std::string(c.extra).find(std::string(name) + "=") == std::string::npos)
        s += std::string(" ") + name + "=\"" + value + "\"";
    };
    add("Enable", "Y");
    add("Port", "1");
    add("StartBit", "0");
    add("NumberBits", "1");
    add("PositionBit", "0");
    if (down) {
      add("OnChange", "N");
      add("OnCommand", "N");
      add("OnTimer", "N");
      add("Time", "");
    }
    return s + " />\n";
  };
  // The case's rule is the device's only rule, so its record follows the one device record at
  // kDevices + 96.
  const std::string lora = lorawan_xml(device_xml(kAbpDevice, c.downlinkRule ? "" : rule(false),
                                                  c.downlinkRule ? rule(true) : ""));
  const CompileResult r = compile_files("", lora, "");
  ASSERT_TRUE(r.ok) << r.error;
  const std::size_t rec = kDevices + 96;
  const auto want = hex(c.bytes);
  EXPECT_EQ(slice(r.banks.bank2, rec + c.offset, want.size()), want);
  const auto data = hex(c.testData);
  EXPECT_EQ(slice(r.banks.bank2, rec + 24, data.size()), data);
  // 0x88000 is offset 32768 as the device sees it. With no test data the text is at 0x88000 + 156
  // = 0x8809C, the address the expected records show at +8.
  EXPECT_EQ(u32(r.banks.bank2, kArea + 16), 0x88000u + 36 + 96 + 24 + data.size())
      << "the text follows the test data";
}

// A hand-edited rule may name an attribute twice (the parser lets it): the first counts.
TEST(RuleFields, AnAttributeGivenTwiceCountsOnce) {
  const std::string lora = lorawan_xml(device_xml(
      kAbpDevice,
      "<Rule PositionBit=\"100\" Enable=\"Y\" Port=\"3\" StartBit=\"2\" NumberBits=\"4\" PositionBit=\"7\" "
      "Port=\"9\" />\n",
      ""));
  const CompileResult r = compile_files("", lora, "");
  ASSERT_TRUE(r.ok) << r.error;
  const std::size_t rec = kDevices + 96;
  // Port 3 and PositionBit 100 (0x64) are the first occurrences; the later 9 and 7 are ignored.
  EXPECT_EQ(slice(r.banks.bank2, rec + 2, 2), hex("0300"));   // Port
  EXPECT_EQ(slice(r.banks.bank2, rec + 18, 2), hex("6400"));  // PositionBit
}

// Hex test values are trimmed and padded on the left to whole bytes ("ABC" gives 0A BC), and an
// empty one gives no bytes. The Y flag is trimmed and caseless. Without values for StartTest and
// LenTest, both store FFFF. Text values keep their blanks and store each character as one byte. An
// uplink Port that is not a number stores FFFF. Downlinks store 0 in the test fields, and their
// flags are 0x08 plus 0x01 for OnChange and 0x02 for OnCommand. Time 60000 is stored as 0xEA60.
const RuleCase kRuleCases[] = {
        RuleCase{"HexOddLength", false, "StartTest=\"0\" LenTest=\"2\" HexTest=\"Y\" ValueTest=\"ABC\"",
                 4, "0000 0200", "0A BC"},
        RuleCase{"HexTrimmedAndFlagLowerCase", false, "HexTest=\" y \" ValueTest=\" 0102 \"", 4,
                 "FFFF FFFF", "01 02"},
        RuleCase{"HexEmptyGivesNoBytes", false, "HexTest=\"Y\" ValueTest=\"\"", 4, "FFFF FFFF", ""},
        RuleCase{"TextTestValue", false, "StartTest=\"3\" LenTest=\"2\" HexTest=\"N\" ValueTest=\"OK\"",
                 4, "0300 0200", "4F 4B"},
        RuleCase{"TextTestValueEightBit", false, "ValueTest=\"\xC3\xA9 \"", 4, "FFFF FFFF", "E9 20"},
        RuleCase{"NoTestAttributes", false, "", 0,
                 "0000 0100 FFFF FFFF 9C800800 00000000 0000 0000 0100 0000", ""},
        RuleCase{"EmptyTestTexts", false, "StartTest=\"\" LenTest=\"\"", 4, "FFFF FFFF", ""},
        RuleCase{"PortNotANumber", false, "Port=\"x\"", 2, "FFFF", ""},
        RuleCase{"UplinkFields", false, "Port=\"65535\" StartBit=\"7\" NumberBits=\"16\" PositionBit=\"1535\"",
                 0, "0000 FFFF FFFF FFFF 9C800800 00000000 0700 FF05 1000 0000", ""},
        RuleCase{"DownlinkOnChange", true, "OnChange=\" y\"", 20, "0100 0900", ""},
        RuleCase{"DownlinkOnCommand", true, "OnCommand=\"Y\"", 22, "0A00", ""},
        RuleCase{"DownlinkOnTimer", true, "OnTimer=\"Y\" Time=\"60000\"", 12, "60EA0000", ""},
        RuleCase{"DownlinkTimeNotANumber", true, "OnTimer=\"Y\" Time=\"\"", 12, "00000000", ""},
        RuleCase{"DownlinkFields", true, "Port=\"3\" StartBit=\"2\" NumberBits=\"4\" PositionBit=\"100\"",
                 0, "0000 0300 0000 0000 9C800800 00000000 0200 6400 0400 0800", ""}};

INSTANTIATE_TEST_SUITE_P(
    Conversions, RuleField, ::testing::ValuesIn(kRuleCases),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(LoRaWANArea, DisabledDeviceLeavesNoRecordAndRulesCountWrittenDevices) {
  std::string devices;
  devices += device_xml(device_attrs("DeviceName=\"one\""), uplink(), "");
  devices += device_xml(device_attrs("Enable=\"N\" DeviceName=\"two\""), uplink(), downlink());
  devices += device_xml(device_attrs("Enable=\"y\" DeviceName=\"low\""), uplink(), "");  // exact "Y" only
  devices += device_xml(device_attrs("DeviceName=\"three\""), uplink(), downlink());
  // Only "one" and "three" are written, so D = 2. Rules take the index of their device among
  // written devices, and the disabled device's two rules are dropped, leaving R = 3.
  const CompileResult r = compile_files("", lorawan_xml(devices), "");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& b = r.banks.bank2;
  EXPECT_EQ(slice(b, kArea, 8), hex("02000000 03000000"));
  EXPECT_EQ(slice(b, kDevices + 16, 4), hex("6F 6E 65 00"));        // "one"
  EXPECT_EQ(slice(b, kDevices + 96 + 16, 6), hex("74 68 72 65 65 00"));  // "three"
  const std::size_t rules = kDevices + 2 * 96;
  EXPECT_EQ(slice(b, rules, 2), hex("0000"));
  EXPECT_EQ(slice(b, rules + 24, 2), hex("0100"));
  EXPECT_EQ(slice(b, rules + 48, 2), hex("0100"));
  // For "three" the uplink comes first, then the downlink with flags 0x08.
  EXPECT_EQ(slice(b, rules + 48 + 22, 2), hex("0800"));  // uplinks before downlinks
}

TEST(LoRaWANArea, DisabledRulesAreSkippedAndNeedNoOtherAttributes) {
  // A disabled rule needs nothing but Enable, and the comment node among the rules is not counted.
  const std::string ups =
      "<Rule Enable=\"N\" />\n<Rule Enable=\"Y\" Port=\"7\" StartBit=\"0\" NumberBits=\"1\" "
      "PositionBit=\"0\" />\n<!-- note -->\n";
  const std::string lora = lorawan_xml(device_xml(kAbpDevice, ups, "<Rule Enable=\" n \" />\n"));
  const CompileResult r = compile_files("", lora, "");
  ASSERT_TRUE(r.ok) << r.error;
  // The downlink's Enable " n " leaves it out too, so one device and one rule remain.
  EXPECT_EQ(slice(r.banks.bank2, kArea, 8), hex("01000000 01000000"));
  EXPECT_EQ(slice(r.banks.bank2, kDevices + 96 + 2, 2), hex("0700"));
}

TEST(LoRaWANArea, EndNodeTakesEveryDeviceWithTheParameterFileIdentity) {
  const std::string pg = pargen_xml(
      "<LoRaWAN_Mode>end node</LoRaWAN_Mode>"
      "<LoRaWAN_Join_EUI>1</LoRaWAN_Join_EUI>"
      "<LoRaWAN_Activation_Method>Activation by Personalization [ABP]</LoRaWAN_Activation_Method>"
      "<LoRaWAN_Device_Address>26011BDA</LoRaWAN_Device_Address>"
      "<LoRaWAN_Network_Session_Key>1</LoRaWAN_Network_Session_Key>"
      "<LoRaWAN_Application_Session_Key>2</LoRaWAN_Application_Session_Key>"
      "<LoRaWAN_Application_Key>FF</LoRaWAN_Application_Key>"
      "<LoRaWAN_Class> b </LoRaWAN_Class>"
      "<LoRaWAN_Adaptive_DataRate>1</LoRaWAN_Adaptive_DataRate>"
      "<LoRaWAN_Transmission_Type>Confirmed</LoRaWAN_Transmission_Type>"
      "<LoRaWAN_Server_Address>ignored.example</LoRaWAN_Server_Address>");
  // Devices' own attributes and Enable are not read in end-node mode.
  std::string devices;
  // Every device element gets a record, including the disabled first one and the attribute-less
  // second one. The rules keep their device's position in the list.
  devices += device_xml("Enable=\"N\"", uplink(), "");
  devices += device_xml("", "", downlink());
  devices += device_xml("Enable=\"Y\" DeviceEUI=\"FFFFFFFFFFFFFFFF\"", "", "");
  const CompileResult r = compile_files(pg, lorawan_xml(devices), "");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& b = r.banks.bank2;
  EXPECT_EQ(slice(b, kArea, 8), hex("03000000 02000000"));
  // Byte 27 comes from "Confirmed"; the HeaderField case with "confirmed" shows it must match
  // exactly.
  EXPECT_EQ(slice(b, kArea + 20, 8), hex("00 21 00 00  00 00 01 01"));  // end node, ADR, confirmed
  const auto first = slice(b, kDevices, 96);
  // Each record is built from the parameter file: JoinEUI 1 padded and reversed, session keys 1
  // and 2, address DA1B0126, and class " b " as 0x21. In ABP the application key FF is not stored.
  EXPECT_EQ(first, hex("0000000000000000 0100000000000000 00000000000000000000000000000000"
                       "00000000000000000000000000000001 00000000000000000000000000000002"
                       "00000000000000000000000000000000 DA1B0126 21000000 00000000 00 000000"));
  EXPECT_EQ(slice(b, kDevices + 96, 96), first);
  EXPECT_EQ(slice(b, kDevices + 192, 96), first);
  EXPECT_EQ(slice(b, kDevices + 288, 2), hex("0000"));  // first rule: device 0
  EXPECT_EQ(slice(b, kDevices + 312, 2), hex("0100"));  // second rule: device 1
  // The header's text address, turned into a bank offset as in the conf-file tests.
  const std::string text(b.begin() + static_cast<std::ptrdiff_t>(u32(b, kArea + 16) - 0x80000), b.end());
  // The parameter file's server address is not used in end-node mode; the text keeps its built-in
  // address.
  EXPECT_NE(text.find("\"server_address\": \"eu1.cloud.thethings.network\","), std::string::npos);
}

TEST(LoRaWANArea, EndNodeOtaaKeepsOnlyTheApplicationKey) {
  const std::string pg = pargen_xml(
      "<LoRaWAN_Mode>END NODE</LoRaWAN_Mode>"
      "<LoRaWAN_Activation_Method>Over-the-Air Activation [OTAA]</LoRaWAN_Activation_Method>"
      "<LoRaWAN_Device_Address>26011BDA</LoRaWAN_Device_Address>"
      "<LoRaWAN_Network_Session_Key>1</LoRaWAN_Network_Session_Key>"
      "<LoRaWAN_Application_Key>1</LoRaWAN_Application_Key><LoRaWAN_Class>C</LoRaWAN_Class>");
  const CompileResult r = compile_files(pg, lorawan_xml(device_xml("", "", "")), "");
  ASSERT_TRUE(r.ok) << r.error;
  // In OTAA end-node mode both session keys and the address are stored as zero, and only the
  // application key is kept. Class C with OTAA reads 22 01.
  EXPECT_EQ(slice(r.banks.bank2, kDevices + 32, 64),
            hex("00000000000000000000000000000000 00000000000000000000000000000000"
                "00000000000000000000000000000001 00000000 22010000 00000000 00 000000"));
}

// lora is the whole LoRaWAN file text, so a case can break it at any level.
struct AbortCase {
  const char* name;
  std::string lora;
  const char* message;  // part of the error text
};

class LoRaWANAbort : public ::testing::TestWithParam<AbortCase> {};

TEST_P(LoRaWANAbort, RejectsTheProject) {
  const AbortCase& c = GetParam();
  const CompileResult r = compile_files(pargen_xml(""), c.lora, "");
  EXPECT_FALSE(r.ok);
  // A rejected project yields no banks at all, not a partial image.
  EXPECT_TRUE(r.banks.bank1.empty() && r.banks.bank2.empty());
  EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
}

std::string one_device(std::string_view attrs, std::string_view up = "", std::string_view down = "") {
  return lorawan_xml(device_xml(attrs, up, down));
}

// Messages count devices and rules from 1 within each list and name the attribute at fault. A
// too-long EUI, address or used key aborts, while an unused key is cut (see below).
// StartBitNotANumber erases the 13 characters of the default StartBit="0" and its blank, so "x" is
// the only StartBit of its second uplink.
INSTANTIATE_TEST_SUITE_P(
    Structure, LoRaWANAbort,
    ::testing::Values(
        AbortCase{"NotWellFormed", "<LoRaWAN_Gateway>\n<LoRaWAN_Devices_List>\n</LoRaWAN_Gateway>",
                  "LoRaWAN_Gateway.xml: "},
        AbortCase{"NoRoot", "<Other/>", "root element LoRaWAN_Gateway is missing"},
        AbortCase{"NoDeviceList", "<LoRaWAN_Gateway/>", "LoRaWAN_Devices_List is missing"},
        AbortCase{"NoRules",
                  lorawan_xml(std::string("<LoRaWAN_Device ") + kAbpDevice + " />\n"),
                  "device 1: LoRaWAN_Rules is missing"},
        AbortCase{"NoDownlinkList",
                  lorawan_xml(std::string("<LoRaWAN_Device ") + kAbpDevice +
                              "><LoRaWAN_Rules><LoRaWAN_UpLink_Rules/></LoRaWAN_Rules>"
                              "</LoRaWAN_Device>\n"),
                  "device 1: LoRaWAN_DownLink_Rules is missing"},
        AbortCase{"MissingDeviceEui", one_device(device_without("DeviceEUI")),
                  "device 1: attribute DeviceEUI is missing"},
        AbortCase{"MissingApplicationKey", one_device(device_without("ApplicationKey")),
                  "attribute ApplicationKey is missing"},
        AbortCase{"DeviceEuiTooLong", one_device(device_attrs("DeviceEUI=\"00112233445566778\"")),
                  "device 1: DeviceEUI \"00112233445566778\" has 17 characters"},
        AbortCase{"DeviceAddressTooLong", one_device(device_attrs("DeviceAddress=\"123456789\"")),
                  "DeviceAddress"},
        AbortCase{"UsedSessionKeyTooLong",
                  one_device(device_attrs("NetworkSessionKey=\"" + std::string(33, '1') + "\"")),
                  "device 1: NetworkSessionKey"},
        AbortCase{"UsedApplicationKeyTooLong",
                  one_device(device_attrs("ActivationMethod=\"Over-the-Air Activation [OTAA]\" "
                                          "ApplicationKey=\"" + std::string(34, 'A') + "\"")),
                  "ApplicationKey"},
        AbortCase{"RuleWithoutEnable", one_device(kAbpDevice, "", "<Rule Port=\"1\" />\n"),
                  "device 1, downlink rule 1: attribute Enable is missing"},
        AbortCase{"UplinkWithoutPort",
                  one_device(kAbpDevice, "<Rule Enable=\"Y\" StartBit=\"0\" NumberBits=\"1\" PositionBit=\"0\" />\n"),
                  "uplink rule 1: attribute Port is missing"},
        AbortCase{"StartBitNotANumber", one_device(kAbpDevice, uplink() + uplink("StartBit=\"x\"").replace(
                                                                   uplink("StartBit=\"x\"").find("StartBit=\"0\""), 13, "")),
                  "uplink rule 2: StartBit \"x\" is not a whole number"},
        AbortCase{"DownlinkPortNotANumber",
                  one_device(kAbpDevice, "",
                             "<Rule Enable=\"Y\" Port=\"\" StartBit=\"0\" NumberBits=\"1\" OnChange=\"N\" "
                             "OnCommand=\"N\" OnTimer=\"N\" Time=\"\" PositionBit=\"0\" />\n"),
                  "downlink rule 1: Port \"\" is not a whole number"},
        AbortCase{"DownlinkWithoutTime",
                  one_device(kAbpDevice, "",
                             "<Rule Enable=\"Y\" Port=\"1\" StartBit=\"0\" NumberBits=\"1\" OnChange=\"N\" "
                             "OnCommand=\"N\" OnTimer=\"N\" PositionBit=\"0\" />\n"),
                  "attribute Time is missing"}),
    [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

TEST(LoRaWANArea, UnusedKeyTooLongIsCutNotRejected) {
  // ABP: the application key is unused; OTAA: the session keys are.
  const std::string abp =
      one_device(device_attrs("ApplicationKey=\"" + std::string(32, '1') + "FFFF\""));
  const CompileResult a = compile_files("", abp, "");
  ASSERT_TRUE(a.ok) << a.error;
  // The 36-digit key is cut to its first 32 digits, so FFFF is lost and all 16 bytes read 0x11.
  EXPECT_EQ(slice(a.banks.bank2, kDevices + 64, 16), std::vector<std::uint8_t>(16, 0x11));

  const std::string otaa = one_device(device_attrs(
      "ActivationMethod=\"Over-the-Air Activation [OTAA]\" NetworkSessionKey=\"" +
      std::string(32, '2') + "9\""));
  const CompileResult o = compile_files("", otaa, "");
  ASSERT_TRUE(o.ok) << o.error;
  // Likewise, the 33rd digit 9 of the unused session key is dropped.
  EXPECT_EQ(slice(o.banks.bank2, kDevices + 32, 16), std::vector<std::uint8_t>(16, 0x22));
}

TEST(LoRaWANArea, FileWhoseFirstNodeIsACommentStillFindsTheRoot) {
  // A comment node before the root does not hide LoRaWAN_Gateway.
  const CompileResult r = compile_files(
      "", "<!--SW_VERSION = 1.000-->\n" + one_device(kAbpDevice), "");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(slice(r.banks.bank2, kArea, 4), hex("01000000"));
}

}  // namespace
}  // namespace tq520::image::test

namespace tq520::image::test {
namespace {

// Bytes 20 to 35: 20-23 mode (11 11 gateway, 00 21 end node), 24 band, 25 RX2 rate, 26 ADR, 27
// confirmed, 28-31 diagnostic position, 32 sub band.
struct HeaderCase {
  const char* name;
  const char* elements;
  const char* bytes;  // header offsets 20 to 35
};

class HeaderField : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderField, StoresExpectedBytes) {
  const CompileResult r = compile_files(pargen_xml(GetParam().elements), "", "");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(slice(r.banks.bank2, 32768 + 20, 16), hex(GetParam().bytes));
}

// An empty parameter file gives band 00 and sub band 1, while US915 is 01 and AS923 is 03.
// "sf9bw125 " is trimmed and caseless (03), while SF7BW250 is not a US915 rate and leaves 00. Sub
// band 7 is kept for AS923, and position 1400 is stored as 0x578. A gateway ignores ADR and
// transmission type, and only "Confirmed" sets byte 27.
const HeaderCase kHeaders[] = {
    {"GatewayDefaults", "", "11110000 00 00 00 00 00000000 01 000000"},
    {"Rx2LowerCaseTrailingBlank", "<LoRaWAN_RX2_Datarate>sf9bw125 </LoRaWAN_RX2_Datarate>",
     "11110000 00 03 00 00 00000000 01 000000"},
    {"Rx2UnknownForUs915",
     "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_RX2_Datarate>SF7BW250</LoRaWAN_RX2_Datarate>",
     "11110000 01 00 00 00 00000000 01 000000"},
    {"BandAndSubBandAndDiagnostic",
     "<LoRaWAN_RF_Band>AS923</LoRaWAN_RF_Band><LoRaWAN_Frequency_Sub_Band>7</LoRaWAN_Frequency_Sub_Band>"
     "<LoRaWAN_Diagostic_Position>1400</LoRaWAN_Diagostic_Position>",
     "11110000 03 00 00 00 78050000 07 000000"},
    {"GatewayIgnoresEndNodeSettings",
     "<LoRaWAN_Adaptive_DataRate>1</LoRaWAN_Adaptive_DataRate>"
     "<LoRaWAN_Transmission_Type>Confirmed</LoRaWAN_Transmission_Type>",
     "11110000 00 00 00 00 00000000 01 000000"},
    {"EndNodeConfirmedExactly",
     "<LoRaWAN_Mode>End Node</LoRaWAN_Mode><LoRaWAN_Transmission_Type>confirmed</LoRaWAN_Transmission_Type>",
     "00210000 00 00 00 00 00000000 01 000000"},
};

INSTANTIATE_TEST_SUITE_P(
    Settings, HeaderField, ::testing::ValuesIn(kHeaders),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tq520::image::test
