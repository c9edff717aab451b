#pragma once
// The working state of one compilation: the records the readers fill and the compiler
// lays out, and the reason a compilation aborts.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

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

// The row a request record was read from: its list, its place in the list (from 1) and
// its Mnemonic, for the tools that name a request as the editor shows it.
struct ModbusRequestSource {
  bool write = false;
  int row = 0;
  std::string mnemonic;
};

}  // namespace tq520::image
