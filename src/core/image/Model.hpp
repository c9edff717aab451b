#pragma once
// The working state of one compilation and the steps that fill it: the readers of the
// three project files, the LoRaWAN address computation and the concentrator text.
// Every step throws CompileError when the project cannot be compiled.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/image/Layout.hpp"
#include "core/params/ParGen.hpp"
#include "core/params/Region.hpp"

namespace tq520::image {

// The reason a compilation aborts; its text is shown to the engineer as it stands.
class CompileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using ParameterBlock = std::array<std::uint8_t, kBank1Size>;

// The same server a new project starts with in the parameter dialog.
inline constexpr const char* kDefaultServerAddress = kDefaultLoRaWANServerAddress;
inline constexpr const char* kDefaultServerPortUp = "1780";
inline constexpr const char* kDefaultServerPortDown = "1780";
inline constexpr const char* kDefaultKeepAliveInterval = "10";

// LoRaWAN settings of the parameter file. Default-constructed it holds what a parameter
// file without any element gives, which is also what a project without one compiles with.
struct TLoRaWAN_ParGen {
  bool ModeMaster = true;
  RfBand RF_Band = RfBand::EU868;
  std::string Server_Add = kDefaultServerAddress;   // UTF-8 as read
  std::string Server_Port_Up = kDefaultServerPortUp;
  std::string Server_Port_Down = kDefaultServerPortDown;
  std::string KA_Interval = kDefaultKeepAliveInterval;
  std::string NetworkType = "false";
  std::array<std::uint8_t, 8> JoinEUI{};
  std::uint8_t Activation_method = 0;
  std::array<std::uint8_t, 16> DevNAME{};
  std::array<std::uint8_t, 4> Dev_Address{};
  std::array<std::uint8_t, 16> NwkSKey{};
  std::array<std::uint8_t, 16> AppSKey{};
  std::array<std::uint8_t, 16> AppKey{};
  std::uint8_t LoRaWAN_Class = 0;
};

struct TLoRaWAN_Device {
  std::array<std::uint8_t, 8> DevEUI{};
  std::array<std::uint8_t, 8> JoinEUI{};
  std::array<std::uint8_t, 16> DevNAME{};
  std::array<std::uint8_t, 16> NwkSKey{};
  std::array<std::uint8_t, 16> AppSKey{};
  std::array<std::uint8_t, 16> AppKey{};
  std::array<std::uint8_t, 4> DevADDR{};
  std::uint32_t options = 0;
  std::uint32_t timeout = 0;
  std::uint8_t DL_settings = 0;
};

struct TLoRaWAN_Rule {
  std::uint16_t num_device = 0;
  std::uint16_t port = 0;
  std::uint16_t start_test = 0;
  std::uint16_t len_test = 0;
  std::uint32_t data_test_add = 0;
  std::uint32_t time_poll = 0;
  std::uint16_t byte_offset_frame = 0;
  std::uint16_t byte_offset_memory = 0;
  std::uint16_t num_bytes = 0;
  std::uint16_t options = 0;
  std::vector<std::uint8_t> data_test;  // not part of the record; stored after the rules
};

// Header of the LoRaWAN area plus the device and rule lists.
struct TLoRaWAN_Infos {
  std::uint32_t Num_Devices = 0;
  std::uint32_t Num_Rules = 0;
  std::uint32_t Address_DevList = 0;
  std::uint32_t Address_RuleList = 0;
  std::uint32_t Address_ConfFile = 0;
  std::uint32_t opzioni_funzionamento = 0;
  std::uint8_t RF_Band = 0;
  std::uint8_t DataRate = 0;
  std::uint8_t Adaptive_DataRate = 0;
  std::uint8_t Transmission_Type = 0;
  std::uint32_t position_diagnostic = 0;
  std::uint8_t Freq_SubBand = 0;
  std::vector<TLoRaWAN_Device> Devices_List;
  std::vector<TLoRaWAN_Rule> Rules_List;
};

struct ModbusRequestRecord {
  std::uint16_t position = 0;
  std::uint16_t bit = 0;
  std::uint32_t poll_time = 0;
  std::uint8_t slave_id = 0;
  std::uint8_t function = 0;
  std::uint16_t address = 0;
  std::uint16_t points = 0;
  std::uint16_t port = 0;
  std::uint32_t ip_address = 0;  // first octet in the most significant byte
  std::uint16_t topic = 0;
  std::uint32_t max_error = 0;
  std::uint8_t byte_count = 0;
  std::uint8_t flags = 0;
};

// ---- Steps of a compilation -------------------------------------------------------

// Fills the block with its reset values (the fixed values included).
void Reset_Parameters(ParameterBlock& block);

// Reads ParGen.xml (below its first top-level element) into the block, the LoRaWAN settings and
// the header settings of the LoRaWAN area.
void Read_ParGen(const pugi::xml_document& doc, ParameterBlock& block, TLoRaWAN_ParGen& pargen,
                 TLoRaWAN_Infos& infos);

// Reads LoRaWAN_Gateway.xml into the device and rule lists. Read_ParGen runs first.
void Read_LoRaWAN_Gateway(const pugi::xml_document& doc, const TLoRaWAN_ParGen& pargen,
                          TLoRaWAN_Infos& infos);

// Links the LoRaWAN area: list addresses, each rule's test-data address and the address
// of the concentrator text, from the base address and the final counts.
void Compute_LoRaWAN_Addresses(TLoRaWAN_Infos& infos, std::uint32_t base = kLoRaWANAreaAddress);

// The concentrator configuration text as lines without terminators, each character
// already reduced to its 8-bit stored form.
std::vector<std::string> Build_Conf_File(const TLoRaWAN_ParGen& pargen, std::uint8_t freqSubBand);

// Bytes of the stored text: every line followed by a line feed, then one zero byte.
std::vector<std::uint8_t> Conf_File_Bytes(const std::vector<std::string>& lines);

// Reads ModbusTCPM_SetAccess.xml: the taken read requests, then the taken write requests.
// More than the table holds is rejected.
std::vector<ModbusRequestRecord> Read_Modbus_Requests(const pugi::xml_document& doc);

// ---- Text conversions shared by the readers ---------------------------------------

// Converts UTF-8 text to its stored form: one byte per character, the low 8 bits of the
// code point. A byte that does not start a valid sequence stands for itself.
std::string To_8Bit(std::string_view utf8);

// Left-pads with '0' to n characters; a longer text is returned unchanged.
std::string Pad_Hex(std::string_view text, std::size_t n);

// One byte per pair of characters from the left; a pair that is not hexadecimal gives 0.
std::vector<std::uint8_t> Hex_Pairs(std::string_view text);

}  // namespace tq520::image
