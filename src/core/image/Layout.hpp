#pragma once
// Byte layout of the two configuration images: bank 1 (the parameter block) and bank 2
// (the Modbus request table followed by the LoRaWAN area). Offsets are byte offsets
// from the start of the record they belong to; every integer is little-endian.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tq520::image {

// ---- Device memory map ------------------------------------------------------------

inline constexpr std::uint32_t kBank1DeviceAddress = 0x07000;
inline constexpr std::uint32_t kBank2DeviceAddress = 0x80000;
inline constexpr std::size_t kBank1Size = 2048;
inline constexpr std::size_t kBank2MaxSize = 524288;  // 0x80000, the device's buffer

inline constexpr std::size_t kModbusRecordSize = 32;
inline constexpr std::size_t kModbusMaxRequests = 1024;
inline constexpr std::size_t kModbusTableSize = kModbusRecordSize * kModbusMaxRequests;  // 32768

inline constexpr std::uint32_t kModbusTableAddress = kBank2DeviceAddress;  // 0x80000
inline constexpr std::uint32_t kLoRaWANAreaAddress =
    kBank2DeviceAddress + static_cast<std::uint32_t>(kModbusTableSize);  // 0x88000
inline constexpr std::size_t kLoRaWANAreaOffset = kModbusTableSize;    // offset in bank 2

// ---- Bank 1: the parameter block --------------------------------------------------

namespace bank1 {
inline constexpr std::size_t kFixed0 = 0;        // u32 250000
inline constexpr std::size_t kFixed4 = 4;        // u32 250000
inline constexpr std::size_t kFixed8 = 8;        // u32 0
inline constexpr std::size_t kFixed12 = 12;      // u32 9600
inline constexpr std::size_t kModbusTimeout = 32;    // u32 ms
inline constexpr std::size_t kModbusCyclic = 36;     // u32 ms
inline constexpr std::size_t kCableIp = 40;          // 4 x u8, first octet first
inline constexpr std::size_t kCableMask = 44;        // 4 x u8
inline constexpr std::size_t kCableGateway = 48;     // 4 x u8, 255.255.255.255 = none
inline constexpr std::size_t kFixed52 = 52;      // u16 10000
inline constexpr std::size_t kFixed54 = 54;      // u16 10001
inline constexpr std::size_t kFixed56 = 56;      // u16 10001
inline constexpr std::size_t kModbusCount = 72;      // u32 requests in use
inline constexpr std::size_t kModbusTableAddr = 196; // u32 0x80000
inline constexpr std::size_t kFixed436 = 436;    // 8 x u8, each 8
inline constexpr std::size_t kFixed436Length = 8;
inline constexpr std::size_t kWiFiSsid = 1148;       // 32 bytes text
inline constexpr std::size_t kWiFiSsidLength = 32;
inline constexpr std::size_t kWiFiPassword = 1180;   // 64 bytes text
inline constexpr std::size_t kWiFiPasswordLength = 64;
inline constexpr std::size_t kDhcpFlags = 1256;      // u16 bit 0 cable, bit 1 Wi-Fi
inline constexpr std::size_t kApDhcpEnable = 1258;   // u8
inline constexpr std::size_t kApSecurity = 1259;     // u8
inline constexpr std::size_t kApDhcpFirst = 1260;    // u32, first octet lowest
inline constexpr std::size_t kApDhcpMask = 1264;     // u32, first octet lowest
inline constexpr std::size_t kApLeaseTime = 1268;    // u32 seconds
inline constexpr std::size_t kApMaxClients = 1272;   // u8
inline constexpr std::size_t kWiFiRole = 1273;       // u8 0 access point, 1 station
inline constexpr std::size_t kApChannel = 1274;      // u8 0 automatic
inline constexpr std::size_t kApAutoChannel = 1275;  // u8
inline constexpr std::size_t kWiFiIp = 1276;         // 4 x u8
inline constexpr std::size_t kWiFiMask = 1280;       // 4 x u8
inline constexpr std::size_t kWiFiGateway = 1284;    // 4 x u8
inline constexpr std::size_t kWiFiSecond = 1288;     // 12 bytes, always 0
inline constexpr std::size_t kWiFiSecondLength = 12;
inline constexpr std::size_t kDeviceName = 1300;     // 32 bytes: at most 31 characters + 0
inline constexpr std::size_t kDeviceNameLength = 32;
inline constexpr std::size_t kDeviceNameMaxChars = 31;
inline constexpr std::size_t kSecondaryDns = 1340;   // 4 x u8
inline constexpr std::size_t kPrimaryDns = 1420;     // 4 x u8
inline constexpr std::size_t kVersionText = 1644;    // 8 bytes text
inline constexpr std::size_t kVersionTextLength = 8;
inline constexpr std::size_t kLoRaWANAreaAddr = 1652;  // u32 0x88000
inline constexpr std::size_t kChecksum = 2044;       // u32 sum of bytes 0..2043

inline constexpr std::uint16_t kDhcpCable = 0x01;   // bits of kDhcpFlags
inline constexpr std::uint16_t kDhcpWiFi = 0x02;

// The value stored at kChecksum: the 32-bit sum of the bytes before it (of as many of
// them as the block holds).
inline std::uint32_t checksum_of(std::span<const std::uint8_t> block) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < kChecksum && i < block.size(); ++i) sum += block[i];
  return sum;
}

// Byte ranges [from, to) that no field uses; they are zero in every image.
struct Range {
  std::size_t from, to;
};
inline constexpr Range kReserved[] = {
    {16, 32},     {58, 72},     {76, 196},    {200, 436},   {444, 1148},
    {1244, 1256}, {1332, 1340}, {1344, 1420}, {1424, 1644}, {1656, 2044}};

inline constexpr std::uint32_t kFixed0Value = 250000;
inline constexpr std::uint32_t kFixed4Value = 250000;
inline constexpr std::uint32_t kFixed8Value = 0;
inline constexpr std::uint32_t kFixed12Value = 9600;
inline constexpr std::uint16_t kFixed52Value = 10000;
inline constexpr std::uint16_t kFixed54Value = 10001;
inline constexpr std::uint16_t kFixed56Value = 10001;
inline constexpr std::uint8_t kFixed436Value = 8;
inline constexpr const char* kVersion = "1.000";
}  // namespace bank1

// ---- Bank 2: Modbus request record (32 bytes) -------------------------------------

namespace modbus {
inline constexpr std::size_t kPosition = 0;    // u16
inline constexpr std::size_t kBit = 2;         // u16
inline constexpr std::size_t kPollTime = 4;    // u32 ms
inline constexpr std::size_t kSlaveId = 8;     // u8
inline constexpr std::size_t kFunction = 9;    // u8
inline constexpr std::size_t kAddress = 10;    // u16
inline constexpr std::size_t kPoints = 12;     // u16
inline constexpr std::size_t kPort = 14;       // u16
inline constexpr std::size_t kIpAddress = 16;  // u32, first octet most significant
inline constexpr std::size_t kTopic = 20;      // u16
inline constexpr std::size_t kSpare22 = 22;    // 2 bytes, zero
inline constexpr std::size_t kMaxError = 24;   // u32
inline constexpr std::size_t kSpare28 = 28;    // 2 bytes, zero
inline constexpr std::size_t kSpareLength = 2;
inline constexpr std::size_t kByteCount = 30;  // u8
inline constexpr std::size_t kFlags = 31;      // u8

inline constexpr std::uint8_t kFlagOnChange = 0x01;
inline constexpr std::uint8_t kFlagSwapBytes = 0x04;
inline constexpr std::uint8_t kFlagSwapWords = 0x08;
inline constexpr std::uint8_t kFlagOnCommand = 0x10;
inline constexpr std::uint8_t kKnownFlags =
    kFlagOnChange | kFlagSwapBytes | kFlagSwapWords | kFlagOnCommand;

// Function codes whose points are bits (coils and inputs); the others move registers.
constexpr bool is_bit_function(std::uint8_t function) {
  return function == 1 || function == 2 || function == 5 || function == 15;
}
// The byte count a request stores: a byte per eight bits, two bytes per register (of
// the low 8 bits of the point count).
constexpr std::uint8_t byte_count(std::uint8_t function, std::uint16_t points) {
  return is_bit_function(function)
             ? static_cast<std::uint8_t>((points + 7) / 8)
             : static_cast<std::uint8_t>(static_cast<std::uint8_t>(points) * 2);
}
}  // namespace modbus

// ---- Bank 2: LoRaWAN area header (36 bytes) ---------------------------------------

namespace lorawan {
inline constexpr std::size_t kHeaderSize = 36;
inline constexpr std::size_t kNumDevices = 0;          // u32
inline constexpr std::size_t kNumRules = 4;            // u32
inline constexpr std::size_t kAddressDevList = 8;      // u32
inline constexpr std::size_t kAddressRuleList = 12;    // u32
inline constexpr std::size_t kAddressConfFile = 16;    // u32
inline constexpr std::size_t kOperatingMode = 20;      // u32 opzioni_funzionamento
inline constexpr std::size_t kRfBand = 24;             // u8
inline constexpr std::size_t kDataRate = 25;           // u8
inline constexpr std::size_t kAdaptiveDataRate = 26;   // u8
inline constexpr std::size_t kTransmissionType = 27;   // u8
inline constexpr std::size_t kPositionDiagnostic = 28; // u32
inline constexpr std::size_t kFreqSubBand = 32;        // u8
inline constexpr std::size_t kHeaderSpare = 33;        // 3 bytes, zero
inline constexpr std::size_t kHeaderSpareLength = 3;

inline constexpr std::uint32_t kModeGateway = 0x1111;
inline constexpr std::uint32_t kModeEndNode = 0x2100;

// Device record (96 bytes).
inline constexpr std::size_t kDeviceSize = 96;
inline constexpr std::size_t kDevEui = 0;       // 8 bytes, least significant first
inline constexpr std::size_t kJoinEui = 8;      // 8 bytes, least significant first
inline constexpr std::size_t kEuiLength = 8;
inline constexpr std::size_t kDevName = 16;     // 16 bytes text
inline constexpr std::size_t kDevNameLength = 16;
inline constexpr std::size_t kNwkSKey = 32;     // 16 bytes, written order
inline constexpr std::size_t kAppSKey = 48;     // 16 bytes, written order
inline constexpr std::size_t kAppKey = 64;      // 16 bytes, written order
inline constexpr std::size_t kKeyLength = 16;
inline constexpr std::size_t kDevAddr = 80;     // 4 bytes, least significant first
inline constexpr std::size_t kDevAddrLength = 4;
inline constexpr std::size_t kDevOptions = 84;  // u32
inline constexpr std::size_t kDevTimeout = 88;  // u32 ms
inline constexpr std::size_t kDevDlSettings = 92;  // u8
inline constexpr std::size_t kDevSpare = 93;       // 3 bytes, zero
inline constexpr std::size_t kDevSpareLength = 3;

inline constexpr std::uint32_t kDevOptionClassMask = 0x03;
inline constexpr std::uint32_t kDevOptionAlways = 0x20;
inline constexpr std::uint32_t kDevOptionOtaa = 0x100;
inline constexpr std::uint32_t kDevKnownOptions =
    kDevOptionClassMask | kDevOptionAlways | kDevOptionOtaa;

// Rule record (24 bytes).
inline constexpr std::size_t kRuleSize = 24;
inline constexpr std::size_t kRuleDevice = 0;        // u16
inline constexpr std::size_t kRulePort = 2;          // u16
inline constexpr std::size_t kRuleStartTest = 4;     // u16, kRuleNoTest none
inline constexpr std::size_t kRuleLenTest = 6;       // u16, kRuleNoTest none
inline constexpr std::size_t kRuleDataTestAdd = 8;   // u32 device address
inline constexpr std::size_t kRuleTimePoll = 12;     // u32 ms
inline constexpr std::size_t kRuleFrameOffset = 16;  // u16
inline constexpr std::size_t kRuleMemoryOffset = 18; // u16
inline constexpr std::size_t kRuleNumBytes = 20;     // u16
inline constexpr std::size_t kRuleOptions = 22;      // u16

inline constexpr std::uint16_t kRuleOnChange = 0x01;
inline constexpr std::uint16_t kRuleOnCommand = 0x02;
inline constexpr std::uint16_t kRuleOnTimer = 0x04;
inline constexpr std::uint16_t kRuleDownlink = 0x08;
inline constexpr std::uint16_t kRuleKnownOptions =
    kRuleOnChange | kRuleOnCommand | kRuleOnTimer | kRuleDownlink;
inline constexpr std::uint16_t kRuleNoTest = 0xFFFF;
}  // namespace lorawan

}  // namespace tq520::image
