// Bank 1: reset values, the conversions of the parameter file, and the checksum.
#include <gtest/gtest.h>

#include "ImageTestSupport.hpp"

namespace tq520::image::test {
namespace {

// The expected image starts as 2048 zeros and `put` overwrites the reset values at their offsets.
// The checksum at 2044 is the little-endian sum of bytes 0 to 2043. Here the patched bytes add up
// as 710 + 165 (first row), + 1987 (address row), + 167, + 8, + 64, + 136 = 3602 = 0x0E12, stored
// as "12 0E 00 00".
TEST(Bank1, EmptyProjectHoldsResetValuesAndChecksum3602) {
  const CompileResult r = compile_files("", "", "");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.banks.bank1.size(), 2048u);

  std::vector<std::uint8_t> expected(2048, 0);
  auto put = [&](std::size_t off, std::string_view bytes) {
    const auto b = hex(bytes);
    std::copy(b.begin(), b.end(), expected.begin() + static_cast<std::ptrdiff_t>(off));
  };
  put(0, "90 D0 03 00  90 D0 03 00  00 00 00 00  80 25 00 00");  // 250000 250000 0 9600
  put(40, "C0 A8 02 CD  FF FF FF 00  FF FF FF FF");              // 192.168.2.205 mask no gateway
  put(52, "10 27 11 27 11 27");                                   // 10000 10001 10001
  put(196, "00 00 08 00");                                        // Modbus table 0x80000
  put(436, "08 08 08 08 08 08 08 08");
  put(1652, "00 80 08 00");                                       // LoRaWAN area 0x88000
  put(2044, "12 0E 00 00");                                       // checksum 3602
  EXPECT_EQ(r.banks.bank1, expected);
}

// `name` also becomes the gtest name through the lambda at the end of the instantiation. `bytes`
// is hex text, expected to start at `offset` in bank 1.
struct ParGenCase {
  const char* name;
  const char* elements;
  std::size_t offset;
  const char* bytes;
};

class ParGenField : public ::testing::TestWithParam<ParGenCase> {};

// Each case checks its own bytes and then recomputes the checksum, so every conversion also proves
// the stored sum matches the changed image.
TEST_P(ParGenField, StoresExpectedBytes) {
  const ParGenCase& c = GetParam();
  const CompileResult r = compile_files(pargen_xml(c.elements), "", "");
  ASSERT_TRUE(r.ok) << r.error;
  const auto want = hex(c.bytes);
  EXPECT_EQ(slice(r.banks.bank1, c.offset, want.size()), want);
  // At most 2044 × 255 = 521220 is added, so the 32-bit sum cannot wrap.
  EXPECT_EQ(u32(r.banks.bank1, 2044), [&] {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 2044; ++i) sum += r.banks.bank1[i];
    return sum;
  }());
}

// These texts are longer than, or exactly as long as, their fields, to show where a value is cut
// and whether a terminator follows.
const std::string k40(40, 'N');
const std::string kName40 = "<Eth_Conn_Device_Name>" + k40 + "</Eth_Conn_Device_Name>";
const std::string kSsid32 = "<WiFi_SSID>" + std::string(32, 'S') + "</WiFi_SSID>";
const std::string kSsid33 = "<WiFi_SSID>" + std::string(33, 'S') + "</WiFi_SSID>";
const std::string kPwd64 = "<WiFi_PWD>" + std::string(64, 'P') + "</WiFi_PWD>";
// A station setup (type 1) that still gives access-point values; the
// StationLeavesAccessPointFieldsZero case expects those fields to stay zero.
const std::string kStation =
    "<WiFi_Type>1</WiFi_Type><WiFi_Secure_Type>2</WiFi_Secure_Type><WiFi_EN_DHCP>1</WiFi_EN_DHCP>"
    "<WiFi_Lease_Time>5</WiFi_Lease_Time><WiFi_Max_Client>3</WiFi_Max_Client>"
    "<WiFi_Channel>0</WiFi_Channel>";

// Worked cases: IP1 = 10 replaces only the first octet of the default address, so the result is 0A
// A8 00 07. " 1" with a space does not enable the gateway, yet " 250 " is read as 250 and "12ms"
// falls back to 1000 (E8 03). -1 is stored as FF FF FF FF. A requested client count of 4 is stored
// as 5, so 9223372036854775807 + 1 = 0x8000000000000000 keeps low byte 00, while the same number
// as an octet keeps FF. UTF-8 é becomes the single byte E9.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ParGenField,
    ::testing::Values(
        ParGenCase{"VersionText", "", 1644, "31 2E 30 30 30 00 00 00"},
        ParGenCase{"ModbusDefaultsWhenFileExists", "", 32,
                   "E8 03 00 00 64 00 00 00 C0 A8 00 05 FF FF FF 00 FF FF FF FF"},
        ParGenCase{"ModbusAddressAndGateway",
                   "<Modbus_TCP_Master_IP1>10</Modbus_TCP_Master_IP1><Modbus_TCP_Master_IP4>7"
                   "</Modbus_TCP_Master_IP4><Modbus_TCP_Master_GAT3>9</Modbus_TCP_Master_GAT3>"
                   "<Modbus_TCP_Master_EN_GAT>1</Modbus_TCP_Master_EN_GAT>",
                   40, "0A A8 00 07 FF FF FF 00 C0 A8 09 01"},
        ParGenCase{"GatewayFlagMustBeExactlyOne",
                   "<Modbus_TCP_Master_EN_GAT> 1</Modbus_TCP_Master_EN_GAT>", 48, "FF FF FF FF"},
        ParGenCase{"TimeoutMinusOneTruncated",
                   "<Modbus_TCP_Master_TimeOut>-1</Modbus_TCP_Master_TimeOut>", 32, "FF FF FF FF"},
        ParGenCase{"TimeoutNotANumberDefaults",
                   "<Modbus_TCP_Master_TimeOut>12ms</Modbus_TCP_Master_TimeOut>"
                   "<Modbus_TCP_Master_Cyclic> 250 </Modbus_TCP_Master_Cyclic>",
                   32, "E8 03 00 00 FA 00 00 00"},
        ParGenCase{"DeviceNameCutTo31PlusZero", kName40.c_str(), 1300,
                   "4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E 00 00 00"},
        ParGenCase{"DeviceNameEightBit", "<Eth_Conn_Device_Name>Caf\xC3\xA9</Eth_Conn_Device_Name>",
                   1300, "43 61 66 E9 00"},
        ParGenCase{"SsidOf32HasNoTerminator", kSsid32.c_str(), 1148,
                   "5353535353535353535353535353535353535353535353535353535353535353 00"},
        ParGenCase{"SsidOf33IsCut", kSsid33.c_str(), 1148,
                   "5353535353535353535353535353535353535353535353535353535353535353 00"},
        ParGenCase{"PasswordOf64", kPwd64.c_str(), 1243, "50 00"},
        ParGenCase{"BlankSsidKept", "<WiFi_SSID>  </WiFi_SSID>", 1148, "20 20 00"},
        ParGenCase{"DhcpFlags",
                   "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable><Eth_Conn_DHCP_WiFi>1"
                   "</Eth_Conn_DHCP_WiFi>",
                   1256, "03 00"},
        ParGenCase{"DnsDisabledKeepsZero",
                   "<Eth_Conn_Primary_DNS1>9</Eth_Conn_Primary_DNS1>", 1420, "00 00 00 00"},
        ParGenCase{"DnsEnabledDefaultsPrimary", "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>", 1420,
                   "08 08 08 08"},
        ParGenCase{"DnsEnabledDefaultsSecondary", "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>",
                   1340, "08 08 04 04"},
        ParGenCase{"MaxClientPlusOne", "<WiFi_Max_Client>4</WiFi_Max_Client>", 1272, "05"},
        ParGenCase{"MaxClientDefaultTen", "", 1272, "0A"},
        ParGenCase{"MaxClientHugeWraps", "<WiFi_Max_Client>9223372036854775807</WiFi_Max_Client>", 1272,
                   "00"},
        ParGenCase{"DhcpFirstAddressHugeOctet",
                   "<WiFi_DHCP_First_IP4>9223372036854775807</WiFi_DHCP_First_IP4>", 1260, "C0 A8 00 FF"},
        ParGenCase{"AutomaticChannel", "<WiFi_Channel>0</WiFi_Channel>", 1274, "00 01"},
        ParGenCase{"FixedChannel", "<WiFi_Channel>11</WiFi_Channel>", 1274, "0B 00"},
        ParGenCase{"AccessPointDefaults", "", 1258,
                   "00 00 C0 A8 00 C8 FF FF FF 00 80 51 01 00 0A 00 01 00"},
        ParGenCase{"DhcpFirstAddressPacked",
                   "<WiFi_DHCP_First_IP1>10</WiFi_DHCP_First_IP1><WiFi_DHCP_First_IP4>9"
                   "</WiFi_DHCP_First_IP4>",
                   1260, "0A A8 00 09"},
        ParGenCase{"StationLeavesAccessPointFieldsZero", kStation.c_str(), 1258,
                   "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00"},
        ParGenCase{"WiFiAddressDefaults", "", 1276,
                   "C0 A8 00 64 FF FF FF 00 FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00"},
        // An element given twice counts once, the first; one below another element is
        // no parameter.
        ParGenCase{"FirstOfTwoElementsCounts",
                   "<Modbus_TCP_Master_IP1>10</Modbus_TCP_Master_IP1><Modbus_TCP_Master_IP1>11"
                   "</Modbus_TCP_Master_IP1>",
                   40, "0A"},
        ParGenCase{"NestedElementIsNoParameter",
                   "<Other><Modbus_TCP_Master_IP1>10</Modbus_TCP_Master_IP1></Other>", 40, "C0"},
        ParGenCase{"WiFiGatewayEnabled",
                   "<WiFi_EN_Gateway>1</WiFi_EN_Gateway><WiFi_GAT4>254</WiFi_GAT4>", 1284,
                   "C0 A8 00 FE"}),
    [](const ::testing::TestParamInfo<ParGenCase>& info) { return std::string(info.param.name); });

// Both an XML declaration and a comment before the root must be skipped. The proof is that the
// root's elements, and not the defaults, appear in the image.
TEST(Bank1, DeclarationOrCommentBeforeTheRootIsLookedPast) {
  // Each string literal in the braced list is copied into a std::string so that `prolog +`
  // concatenates.
  for (const std::string prolog : {"<?xml version=\"1.0\"?>\n", "<!-- edited by hand -->\n"}) {
    const CompileResult r = compile_files(
        prolog + "<Par_Gen><Modbus_TCP_Master_IP1>10</Modbus_TCP_Master_IP1>"
                 "<Eth_Conn_Device_Name>X</Eth_Conn_Device_Name></Par_Gen>",
        "", "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(slice(r.banks.bank1, 40, 4), hex("0A A8 00 05")) << prolog;  // 10, not the default 192
    EXPECT_EQ(r.banks.bank1[1300], 'X') << prolog;
  }
}

TEST(Bank1, ChecksumFollowsEveryByte) {
  // Raising one byte by one raises the checksum by one.
  const CompileResult a = compile_files(pargen_xml("<WiFi_Channel>5</WiFi_Channel>"), "", "");
  // Channels 5 and 6 are both non-zero, so only the channel byte at 1274 changes and the
  // automatic-channel flag beside it stays 0. The sums therefore differ by exactly one.
  const CompileResult b = compile_files(pargen_xml("<WiFi_Channel>6</WiFi_Channel>"), "", "");
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(u32(b.banks.bank1, 2044), u32(a.banks.bank1, 2044) + 1);
}

}  // namespace
}  // namespace tq520::image::test

#include "core/image/ByteReader.hpp"
#include "core/image/ByteWriter.hpp"

namespace tq520::image::test {
namespace {

// Multi-byte values are written little-endian, so 0x88024 becomes 24 80 08 00. `put_text` fills at
// most the field's width, cutting "ABCDEF" to ABCD with no terminator, and zero-fills after a
// shorter text.
TEST(ByteWriter, LittleEndianFieldsAndNoWriteOutsideTheBuffer) {
  std::vector<std::uint8_t> buf(12, 0xEE);
  ByteWriter w(buf);
  w.put_u16(0, 0x1234);
  w.put_u32(2, 0x88024);
  w.put_text(6, 4, "ABCDEF");
  EXPECT_EQ(buf, hex("34 12 24 80 08 00 41 42 43 44 EE EE"));
  w.put_text(6, 4, "Z");
  EXPECT_EQ(slice(buf, 6, 4), hex("5A 00 00 00"));

  // Each of these writes reaches past byte 12 and throws. This includes an empty text whose field
  // does not fit, and an offset of SIZE_MAX where offset plus width would wrap. The untouched EE
  // bytes at 10 and 11 show that no failed write changed anything.
  EXPECT_THROW(w.put_u32(9, 1), std::out_of_range);
  EXPECT_THROW(w.put_u8(12, 1), std::out_of_range);
  EXPECT_THROW(w.put_text(10, 4, ""), std::out_of_range);
  EXPECT_THROW(w.put_u16(std::size_t(-1), 1), std::out_of_range);
  // `record` gives a writer limited to bytes 8 and 9. Its offsets start at 0, and a field that
  // does not fit inside the record throws.
  ByteWriter rec = w.record(8, 2);
  EXPECT_THROW(rec.put_u32(0, 1), std::out_of_range);  // a record's field stays in the record
  EXPECT_THROW(w.record(11, 2), std::out_of_range);
  EXPECT_EQ(slice(buf, 10, 2), hex("EE EE"));
}

// On the whole data, a read that runs short gives nullopt or an empty vector rather than throwing.
// Inside a record, a read past the record's end throws std::out_of_range instead.
TEST(ByteReader, ShortDataGivesNothingAndRecordsStayInside) {
  const std::vector<std::uint8_t> data = hex("34 12 24 80 08 00 41");
  const ByteReader r(data);
  EXPECT_EQ(r.u16(0), 0x1234);
  EXPECT_EQ(r.u32(2), 0x00088024u);
  EXPECT_EQ(r.u32(4), std::nullopt);  // only three bytes left
  EXPECT_EQ(r.u8(7), std::nullopt);
  EXPECT_EQ(r.u8(std::size_t(-1)), std::nullopt);
  EXPECT_TRUE(r.bytes(6, 2).empty());

  // `record` is empty when the range does not fit. That covers 4 + 4 > 7, and also an offset near
  // SIZE_MAX whose sum with the length would wrap.
  EXPECT_FALSE(r.record(4, 4));
  EXPECT_FALSE(r.record(std::size_t(-2), 4));
  const auto rec = r.record(2, 4);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->u32(0), 0x00088024u);
  EXPECT_EQ(rec->u8(3), 0x00);
  EXPECT_THROW(rec->u16(3), std::out_of_range);  // the next byte belongs to another record
  // Throws although the length is 0, because offset 5 lies past the 4-byte record.
  EXPECT_THROW(rec->bytes(5, 0), std::out_of_range);
}

}  // namespace
}  // namespace tq520::image::test
