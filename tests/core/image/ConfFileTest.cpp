// The concentrator configuration text: the four regional templates byte for byte, the
// inserted settings, and JSON validity once the comments are removed.
#include <gtest/gtest.h>

#include "ImageTestSupport.hpp"
#include "core/image/CompileSteps.hpp"

namespace tq520::image::test {
namespace {

// Expected regional texts, located under the source tree named by TQ520_SOURCE_DIR.
const fs::path kFixtures = fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "image" / "fixtures";

// The stored text of a compiled project: from Address_ConfFile to the end of bank 2.
std::string stored_text(const CompileResult& r) {
  // The LoRaWAN header starts at 32768 in bank 2, and its offset 16 holds the text address as the
  // device sees it. Subtracting 0x80000 gives the bank offset, e.g. 0x88024 - 0x80000 = 32804 for
  // a project without devices or rules. The result keeps the terminating zero.
  const auto& b = r.banks.bank2;
  const std::size_t at = u32(b, 32768 + 16) - 0x80000;
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
}

std::string text_of(std::string_view pargenElements) {
  // Only the parameter file is written. A failed compile is recorded as a test failure and yields
  // an empty string, so the caller's comparison fails as well.
  const CompileResult r = compile_files(pargen_xml(pargenElements), "", "");
  EXPECT_TRUE(r.ok) << r.error;
  return r.ok ? stored_text(r) : std::string();
}

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  // Every line, the last included, ends with a line feed, which is the stored form minus its final
  // zero.
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// The name becomes the test name suffix, elements go inside Par_Gen, and the fixture holds the
// expected text without the stored zero.
struct TemplateCase {
  const char* name;
  const char* elements;
  const char* fixture;
};

class Template : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(Template, MatchesTheRegionalTextByteForByte) {
  const TemplateCase& c = GetParam();
  const std::string text = text_of(c.elements);
  const std::string want = read_text(kFixtures / c.fixture) + std::string(1, '\0');
  EXPECT_EQ(text, want);
  // Stored form: starts with "{" and a line feed, no carriage return, ends "}\n\0".
  EXPECT_EQ(text.substr(0, 2), "{\n");
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 3), std::string("}\n") + '\0');
}

TEST_P(Template, IsValidJsonWithoutItsComments) {
  const std::string text = text_of(GetParam().elements);
  std::string why;
  EXPECT_TRUE(json_valid(strip_block_comments(text.substr(0, text.size() - 1)), &why)) << why;
}

// The EU868 case gives no elements, so its fixture is also the default text. KR920's " public "
// shows that the network type is trimmed and matched regardless of case.
const TemplateCase kTemplates[] = {
    {"EU868", "", "conf_EU868_private.txt"},
    {"US915", "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_Network_Type>Public</LoRaWAN_Network_Type>"
              "<LoRaWAN_Frequency_Sub_Band>2</LoRaWAN_Frequency_Sub_Band>",
     "conf_US915_public_subband2.txt"},
    {"KR920", "<LoRaWAN_RF_Band>KR920</LoRaWAN_RF_Band><LoRaWAN_Network_Type> public </LoRaWAN_Network_Type>",
     "conf_KR920_public.txt"},
    {"AS923", "<LoRaWAN_RF_Band>AS923</LoRaWAN_RF_Band><LoRaWAN_Network_Type>Private</LoRaWAN_Network_Type>",
     "conf_AS923_private.txt"},
};

INSTANTIATE_TEST_SUITE_P(
    Regions, Template, ::testing::ValuesIn(kTemplates),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return std::string(info.param.name); });

// A project with no files at all stores the same text as one whose parameter file has no elements.
TEST(ConfFile, EmptyProjectUsesTheDefaultsOfAParameterFileWithoutElements) {
  const CompileResult r = compile_files("", "", "");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(stored_text(r), read_text(kFixtures / "conf_EU868_private.txt") + std::string(1, '\0'));
}

struct LineCase {
  const char* name;
  const char* elements;
  const char* line;     // a whole line the text must hold
  bool present;
};

class ConfLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConfLine, HoldsTheLine) {
  const LineCase& c = GetParam();
  // The leading line feed lets the first line match too. Framing the line with line feeds on both
  // sides accepts only a whole line, not one that merely starts or ends with it.
  const std::string text = "\n" + text_of(c.elements);
  EXPECT_EQ(text.find("\n" + std::string(c.line) + "\n") != std::string::npos, c.present)
      << c.line;
}

// Besides regions, these cases fix several rules. AS923 is public whatever the setting. US915 sub
// bands 1 to 8 pick the two radio frequencies, with 1 as the default. The band is compared
// exactly, so "us915" keeps the default band's 867500000. The server address is copied literally,
// braces included, with XML entities resolved, each character stored as the low byte of its code
// point (U+0122 gives a quote), and JSON escapes added. Ports are trimmed and take a plus sign. A
// non-number gives 1780 for serv_port_up and 10 for the keepalive.
const LineCase kLines[] = {
    {"Eu868Public", "<LoRaWAN_Network_Type>Public</LoRaWAN_Network_Type>",
     "        \"lorawan_public\": true,", true},
    {"Eu868PrivateByDefault", "", "        \"lorawan_public\": false,", true},
    {"As923AlwaysPublic",
     "<LoRaWAN_RF_Band>AS923</LoRaWAN_RF_Band><LoRaWAN_Network_Type>Private</LoRaWAN_Network_Type>",
     "        \"lorawan_public\": true,", true},
    {"Us915SubBand1", "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_Frequency_Sub_Band>1</LoRaWAN_Frequency_Sub_Band>",
     "            \"freq\": 902700000,", true},
    {"Us915SubBand1Radio1", "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_Frequency_Sub_Band>1</LoRaWAN_Frequency_Sub_Band>",
     "            \"freq\": 903400000,", true},
    {"Us915SubBand2", "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_Frequency_Sub_Band>2</LoRaWAN_Frequency_Sub_Band>",
     "            \"freq\": 904300000,", true},
    {"Us915SubBand2Radio1", "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_Frequency_Sub_Band>2</LoRaWAN_Frequency_Sub_Band>",
     "            \"freq\": 905000000,", true},
    {"Us915SubBand5", "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_Frequency_Sub_Band>5</LoRaWAN_Frequency_Sub_Band>",
     "            \"freq\": 909100000,", true},
    {"Us915SubBand8", "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_Frequency_Sub_Band>8</LoRaWAN_Frequency_Sub_Band>",
     "            \"freq\": 913900000,", true},
    {"Us915SubBand8Radio1", "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band><LoRaWAN_Frequency_Sub_Band>8</LoRaWAN_Frequency_Sub_Band>",
     "            \"freq\": 914600000,", true},
    {"Us915DefaultSubBandIs1", "<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band>",
     "            \"freq\": 902700000,", true},
    {"BandComparedExactly", "<LoRaWAN_RF_Band>us915</LoRaWAN_RF_Band>",
     "            \"freq\": 867500000,", true},
    {"ServerAddress", "<LoRaWAN_Server_Address>192.168.1.10</LoRaWAN_Server_Address>",
     "        \"server_address\": \"192.168.1.10\",", true},
    {"ServerAddressEscaped", "<LoRaWAN_Server_Address>a\"b\\c&#9;d&#1;</LoRaWAN_Server_Address>",
     "        \"server_address\": \"a\\\"b\\\\c\\td\\u0001\",", true},
    {"ServerAddressIsNotReadAsASlot",
     "<LoRaWAN_Server_Address>{{serv_port_up}}</LoRaWAN_Server_Address>",
     "        \"server_address\": \"{{serv_port_up}}\",", true},
    {"ServerAddressEightBit", "<LoRaWAN_Server_Address>h\xC3\xA9</LoRaWAN_Server_Address>",
     "        \"server_address\": \"h\xE9\",", true},
    {"ServerAddressStoredQuoteEscaped",
     "<LoRaWAN_Server_Address>a\xC4\xA2\xC5\x9C\xC4\x8A</LoRaWAN_Server_Address>",  // U+0122 U+015C U+010A
     "        \"server_address\": \"a\\\"\\\\\\n\",", true},
    {"Ports", "<LoRaWAN_Server_Port_Up> 1700 </LoRaWAN_Server_Port_Up>"
              "<LoRaWAN_Server_Port_Down>+1701</LoRaWAN_Server_Port_Down>",
     "        \"serv_port_up\": 1700,\n        \"serv_port_down\": 1701,", true},
    {"PortNotANumberDefaults", "<LoRaWAN_Server_Port_Up>17x0</LoRaWAN_Server_Port_Up>",
     "        \"serv_port_up\": 1780,", true},
    {"KeepAliveNotANumberDefaults", "<LoRaWAN_KeepAlive_Interval></LoRaWAN_KeepAlive_Interval>",
     "        \"keepalive_interval\": 10,", true},
    {"KeepAlive", "<LoRaWAN_KeepAlive_Interval>30</LoRaWAN_KeepAlive_Interval>",
     "        \"keepalive_interval\": 30,", true},
};

INSTANTIATE_TEST_SUITE_P(
    Settings, ConfLine, ::testing::ValuesIn(kLines),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(ConfFile, Us915OtherSubBandsLeaveOutBothFrequencies) {
  // 0 and 9 lie outside 1 to 8 and drop both frequency lines. "x" is not a number and takes the
  // default sub band 1 instead.
  for (const char* sb : {"0", "9", "x"}) {
    const std::string text = text_of(std::string("<LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band>"
                                                 "<LoRaWAN_Frequency_Sub_Band>") + sb +
                                     "</LoRaWAN_Frequency_Sub_Band>");
    if (std::string(sb) == "x") {
      EXPECT_NE(text.find("\"freq\": 902700000,"), std::string::npos);  // default 1
      continue;
    }
    EXPECT_EQ(text.find("\"freq\":"), std::string::npos) << sb;
    std::string why;
    // With both frequency lines gone, the text must still be valid JSON.
    EXPECT_TRUE(json_valid(strip_block_comments(text.substr(0, text.size() - 1)), &why)) << why;
  }
}

TEST(ConfFile, HostileSettingsKeepTheTextValidJson) {
  // Build_Conf_File is called directly for every region, so the settings reach it without passing
  // through XML.
  for (const Region& region : regions()) {
    const RfBand band = region.band;
    TLoRaWAN_ParGen p;
    p.RF_Band = band;
    // A quote, a key, a comment opener, a backslash, a line feed, a carriage return and a control
    // byte must all end up escaped inside the one address string.
    p.Server_Add = "x\", \"injected\": [ /* \\ \n\r\x01";
    p.Server_Port_Up = "1780, \"bad\": 1";
    p.Server_Port_Down = "-5";
    p.KA_Interval = "99999999999999999999";
    const std::string text = join(Build_Conf_File(p, 3));
    std::string why;
    EXPECT_TRUE(json_valid(strip_block_comments(text), &why)) << region.name << ": " << why;
    // A port that is not a whole number falls back to 1780, and a negative one is kept as written.
    // A keepalive too large for 64 bits still gives 10.
    EXPECT_NE(text.find("\"serv_port_up\": 1780,"), std::string::npos);
    EXPECT_NE(text.find("\"serv_port_down\": -5,"), std::string::npos);
    EXPECT_NE(text.find("\"keepalive_interval\": 10,"), std::string::npos);
  }
}

TEST(ConfFile, StoredLengthIsLinesPlusLineFeedsPlusZero) {
  // Each line is followed by a line feed, then one zero is added: 2 + 1 + 4 + 2 + 1 = 10 bytes. An
  // empty line still adds its line feed.
  const std::vector<std::string> lines = {"{", "", "  x", "}"};
  EXPECT_EQ(Conf_File_Bytes(lines), hex("7B 0A 0A 20 20 78 0A 7D 0A 00"));
}

}  // namespace
}  // namespace tq520::image::test
