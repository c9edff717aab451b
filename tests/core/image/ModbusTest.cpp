// Bank 2, Modbus request table, and the request count of bank 1.
#include <gtest/gtest.h>

#include "ImageTestSupport.hpp"

namespace tq520::image::test {
namespace {

// One parameterised case: a single read or write row is compiled and the given bytes are looked
// for at `offset` in the first 32-byte record of bank 2. Offsets used below: 8 slave ID, 9
// function code, 10 address, 14 port, 16 IP address, 20 topic, 30 byte count and 31 flags.
struct RequestCase {
  const char* name;
  bool write;
  const char* attrs;   // override the defaults of read_row / write_row
  std::size_t offset;  // in the record
  // Hex digits to compare; the spaces only group the record's fields and have no meaning of their
  // own.
  const char* bytes;
};

class RequestField : public ::testing::TestWithParam<RequestCase> {};

// Only one row is compiled, so the request count that bank 1 keeps at offset 72 must read 1,
// stored little-endian.
TEST_P(RequestField, StoresExpectedBytes) {
  const RequestCase& c = GetParam();
  const std::string file =
      c.write ? modbus_xml("", write_row(c.attrs)) : modbus_xml(read_row(c.attrs), "");
  const CompileResult r = compile_files("", "", file);
  ASSERT_TRUE(r.ok) << r.error;
  const auto want = hex(c.bytes);
  EXPECT_EQ(slice(r.banks.bank2, c.offset, want.size()), want);
  EXPECT_EQ(slice(r.banks.bank1, 72, 4), hex("01 00 00 00"));
}

// Byte counts follow from NPoint: 20 coils need 3 bytes and 2000 inputs need 250 (FA). 200
// registers need 400 bytes (0x190), of which only 0x90 is kept. Multi-byte numbers are
// little-endian, so port 502 is F6 01, and the IP address is stored with its last part first.
const RequestCase kRequestCases[] = {
    // Function codes and byte counts.
    {"ReadTenHoldingRegisters", false, "NPoint=\"10\"", 8, "01 03 0000 0A00 F601 0100000A FFFF 0000 00000000 00 00 14 00"},
    {"ReadCoils", false, "Type=\"Coil Status\" NPoint=\"20\"", 9, "01"},
    {"ReadCoilsByteCount", false, "Type=\"Coil Status\" NPoint=\"20\"", 30, "03"},
    {"ReadInputStatus2000", false, "Type=\"input status\" NPoint=\"2000\"", 30, "FA"},
    {"ReadInputRegisters", false, "Type=\"INPUT REGISTER\" NPoint=\"125\"", 9, "04"},
    {"ReadInputRegistersByteCount", false, "Type=\"Input Register\" NPoint=\"125\"", 30, "FA"},
    {"ReadByteCountKeptTo8Bits", false, "NPoint=\"200\"", 30, "90"},
    {"ReadUnknownType", false, "Type=\"Discrete\"", 9, "00"},
    {"ReadTypeNotTrimmed", false, "Type=\" Coil Status\"", 9, "00"},
    {"WriteOneCoil", true, "Type=\"Coil Status\" NPoint=\"1\"", 9, "05"},
    {"WriteOneCoilByteCount", true, "Type=\"Coil Status\" NPoint=\"1\"", 30, "01"},
    {"WriteTwentyCoils", true, "Type=\"Coil Status\" NPoint=\"20\"", 9, "0F"},
    {"WriteTwentyCoilsByteCount", true, "Type=\"Coil Status\" NPoint=\"20\"", 30, "03"},
    {"WriteOneRegister", true, "NPoint=\"1\"", 9, "06"},
    {"WriteOneRegisterByteCount", true, "NPoint=\"1\"", 30, "02"},
    {"WriteRegisters", true, "NPoint=\"4\"", 9, "10"},
    {"WriteRegistersByteCount", true, "NPoint=\"4\"", 30, "08"},
    {"WriteInputTypeIsNoFunction", true, "Type=\"Input Register\"", 9, "00"},
    // Addresses and numbers.
    {"SlaveAddress", false, "IP_Address=\"192.168.0.10\"", 16, "0A 00 A8 C0"},
    {"SlaveAddressTrimmedParts", false, "IP_Address=\" 10 . 0 .0. 1 \"", 16, "01 00 00 0A"},
    {"TopicMinusOne", false, "Index_Topic=\"-1\"", 20, "FF FF"},
    {"TopicNotANumber", false, "Index_Topic=\"\"", 20, "00 00"},
    {"PortMissingIs502", false, "Port=\"x\"", 14, "F6 01"},
    {"WholeReadRecord", false,
     "IP_Address=\"10.1.2.3\" Port=\"1502\" Slave_ID=\"247\" Type=\"Coil Status\" Address=\"65535\" "
     "NPoint=\"9\" PollTime=\"100000000\" MaxError=\"7\" Position=\"1499\" Bit=\"7\" Swap=\"Y\" "
     "SwapWord=\"y\" Index_Topic=\"3\"",
     0, "DB05 0700 00E1F505 F7 01 FFFF 0900 DE05 0302010A 0300 0000 07000000 00 00 02 0C"},
    {"WholeWriteRecord", true,
     "IP_Address=\"10.1.2.3\" Port=\"502\" Slave_ID=\"2\" Type=\"Holding Register\" Address=\"40\" "
     "NPoint=\"4\" PollTime=\"5000\" OnChange=\"y\" OnCMD=\"Y\" MaxError=\"3\" Position=\"320\" "
     "Bit=\"\" Swap=\"y\" SwapWord=\"N\"",
     0, "4001 0000 88130000 02 10 2800 0400 F601 0302010A 0000 0000 03000000 00 00 08 15"},
    // Flags.
    {"ReadSwapMustBeExactlyY", false, "Swap=\"y\"", 31, "00"},
    {"ReadSwapWordUpperCased", false, "SwapWord=\"y\"", 31, "08"},
    {"ReadIgnoresWriteFlags", false, "OnChange=\"Y\" OnCMD=\"Y\"", 31, "00"},
    {"WriteFlags", true, "OnChange=\"Y\" OnCMD=\"y\" Swap=\"Y\" SwapWord=\"Y\"", 31, "1D"},
    {"WriteFlagsNotTrimmed", true, "OnChange=\" Y\"", 31, "00"},
    // Fallbacks.
    {"WriteBitEmptyIsZero", true, "Bit=\"\"", 2, "00 00"},
    {"WritePollAndErrorFallBack", true, "PollTime=\"\" MaxError=\"n/a\"", 4, "00000000"},
    {"ReadPositionAndBitFallBack", false, "Position=\"\" Bit=\"x\"", 0, "0000 0000"},
};

// Each case is named after its `name` field, so a failure points at the conversion it checks.
INSTANTIATE_TEST_SUITE_P(
    Conversions, RequestField, ::testing::ValuesIn(kRequestCases),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// Rows that are taken are packed read rows first, then write rows, with no gaps. Address 2 (Enable
// N) and address 6 (Enable empty) are left out, while " y " counts as enabled. The four records,
// with addresses 1, 3, 4 and 5, are followed by zeros up to byte 32768.
TEST(ModbusTable, TakenReadsThenWritesAndZeroRecordsAfterThem) {
  const std::string reads = read_row("Address=\"1\"") + read_row("Enable=\"N\" Address=\"2\"") +
                            "<!-- comment -->\n" + read_row("Address=\"3\"");
  const std::string writes =
      write_row("Enable=\" y \" Address=\"4\"") +
      "<row IP_Address=\"10.0.0.1\" Port=\"502\" Slave_ID=\"1\" Type=\"Holding Register\" "
      "Address=\"5\" NPoint=\"1\" PollTime=\"0\" MaxError=\"0\" Position=\"0\" Bit=\"\" />\n" +
      write_row("Enable=\"\" Address=\"6\"");
  const CompileResult r = compile_files("", "", modbus_xml(reads, writes));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(slice(r.banks.bank1, 72, 4), hex("04 00 00 00"));
  const auto& b = r.banks.bank2;
  EXPECT_EQ(slice(b, 0 * 32 + 10, 2), hex("0100"));
  EXPECT_EQ(slice(b, 1 * 32 + 10, 2), hex("0300"));
  EXPECT_EQ(slice(b, 2 * 32 + 10, 2), hex("0400"));
  EXPECT_EQ(slice(b, 3 * 32 + 10, 2), hex("0500"));  // a row without Enable is taken
  EXPECT_EQ(slice(b, 4 * 32, 32768 - 4 * 32), std::vector<std::uint8_t>(32768 - 4 * 32, 0));
  EXPECT_EQ(slice(b, 32768, 4), hex("00000000"));  // the LoRaWAN header follows
}

// 600 reads plus 424 writes make exactly 1024 requests. 1024 is stored as 00 04 00 00, and record
// 1023 is the last one filled. A disabled extra row does not count, but one more enabled row makes
// 1025 and fails, with both numbers given in the error.
TEST(ModbusTable, RequestLimit) {
  std::string rows;
  for (int i = 0; i < 600; ++i) rows += read_row("");
  std::string writes;
  for (int i = 0; i < 424; ++i) writes += write_row("");
  const std::string disabled = write_row("Enable=\"N\"");

  const CompileResult full = compile_files("", "", modbus_xml(rows, writes + disabled));
  ASSERT_TRUE(full.ok) << full.error;
  EXPECT_EQ(slice(full.banks.bank1, 72, 4), hex("00 04 00 00"));
  EXPECT_NE(full.banks.bank2[1023 * 32 + 9], 0);

  const CompileResult over = compile_files("", "", modbus_xml(rows, writes + write_row("")));
  EXPECT_FALSE(over.ok);
  EXPECT_NE(over.error.find("1025"), std::string::npos) << over.error;
  EXPECT_NE(over.error.find("1024"), std::string::npos) << over.error;
}

// A malformed project, and a piece of text that the compile error must contain.
struct ModbusAbortCase {
  const char* name;
  std::string file;
  const char* message;
};

class ModbusAbort : public ::testing::TestWithParam<ModbusAbortCase> {};

// Only a part of the message is matched, so wording after the quoted prefix can change.
TEST_P(ModbusAbort, RejectsTheProject) {
  const ModbusAbortCase& c = GetParam();
  const CompileResult r = compile_files("", "", c.file);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
}

// The bad address is put in the second read row so that the error shows rows are numbered from 1.
std::string bad_ip(const char* ip) {
  return modbus_xml(read_row("") + read_row(("IP_Address=\"" + std::string(ip) + "\"").c_str()), "");
}

// The first case gives the whole wording of an address error; the others only check that the error
// names the right list, row and attribute.
const ModbusAbortCase kModbusAborts[] = {
    {"ThreeParts", bad_ip("192.168.0"), "Modbus_Read row 2: IP_Address \"192.168.0\" is not four"},
    {"FiveParts", bad_ip("192.168.0.1.5"), "Modbus_Read row 2: IP_Address"},
    {"PartAbove255", bad_ip("256.1.1.1"), "Modbus_Read row 2: IP_Address"},
    {"NegativePart", bad_ip("1.-1.1.1"), "Modbus_Read row 2: IP_Address"},
    {"EmptyPart", bad_ip("1..1.1"), "Modbus_Read row 2: IP_Address"},
    {"Letters", bad_ip("a.b.c.d"), "Modbus_Read row 2: IP_Address"},
    {"Empty", bad_ip(""), "Modbus_Read row 2: IP_Address"},
    {"WriteAddress", modbus_xml("", write_row("IP_Address=\"10.0.0\"")), "Modbus_Write row 1: IP_Address"},
    {"MissingAddressAttribute",
     modbus_xml("<row Enable=\"Y\" Port=\"502\" Slave_ID=\"1\" NPoint=\"1\" />\n", ""),
     "Modbus_Read row 1: attribute IP_Address is missing"},
    {"SlaveIdNotANumber", modbus_xml(read_row("Slave_ID=\"one\""), ""),
     "Modbus_Read row 1: Slave_ID \"one\" is not a whole number"},
    {"ReadPollTimeRequired", modbus_xml(read_row("PollTime=\"\""), ""), "PollTime"},
    {"WritePositionRequired", modbus_xml("", write_row("Position=\"\"")), "Modbus_Write row 1: Position"},
    {"NoWriteList",
     "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read/></PROFINET_Master_to_Modbus_TCP_Master>",
     "Modbus_Write is missing"},
    {"NoReadListBelowFirstElement",
     "<!--SW_VERSION = 1.000-->\n<Other/>" + modbus_xml("", ""), "Modbus_Read is missing"},
    {"NotWellFormed", "<PROFINET_Master_to_Modbus_TCP_Master>\n<Modbus_Read>",
     "ModbusTCPM_SetAccess.xml: "},
};

INSTANTIATE_TEST_SUITE_P(
    Structure, ModbusAbort, ::testing::ValuesIn(kModbusAborts),
    [](const ::testing::TestParamInfo<ModbusAbortCase>& info) { return std::string(info.param.name); });

// A comment or an XML declaration before the root element must not be taken for the root.
TEST(ModbusTable, CommentOrDeclarationBeforeTheRootIsLookedPast) {
  for (const std::string prolog : {"<!--SW_VERSION = 1.000-->\n", "<?xml version=\"1.0\"?>\n"}) {
    const CompileResult r = compile_files("", "", prolog + modbus_xml(read_row(""), ""));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(slice(r.banks.bank1, 72, 4), hex("01 00 00 00")) << prolog;
  }
}

// A disabled row is skipped before its fields are checked, so its invalid address causes no error.
TEST(ModbusTable, DisabledRowsAreNotRead) {
  const std::string reads = "<row Enable=\"N\" IP_Address=\"not an address\" />\n" + read_row("");
  const CompileResult r = compile_files("", "", modbus_xml(reads, ""));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(slice(r.banks.bank1, 72, 4), hex("01 00 00 00"));
}

}  // namespace
}  // namespace tq520::image::test
