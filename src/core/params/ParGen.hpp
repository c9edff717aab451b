#pragma once
// The communication parameters of a project (ParGen.xml): 90 values, each kept in
// the text form it is written to the file with, plus the reader and the writer.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace tq520 {

// The elements of ParGen.xml in file order: X(name, encoding, default).
// Encodings:
//   Index  - decimal position in a fixed list
//   Item   - text of the selected item of a list ("" when nothing is selected)
//   Flag   - "1" or "0"; set on load exactly when the text is "1"
//   NFlag  - "1" or "0"; set on load when the text reads as the number 1
//   Text   - octets, decimal numbers and free text, kept exactly as typed
//   Hex    - hexadecimal text, kept in upper case
//   Mode   - "Gateway" or "End Node"; only the file sets it
#define TQ520_PARGEN_FIELDS(X)                                         \
  X(Select_Device, Index, "0")                                         \
  X(Eth_Conn_Device_Name, Text, "")                                    \
  X(Eth_Conn_DHCP_Cable, Flag, "0")                                    \
  X(Eth_Conn_DHCP_WiFi, Flag, "0")                                     \
  X(Eth_Conn_Enable_DNS, Flag, "0")                                    \
  X(Eth_Conn_Primary_DNS1, Text, "8")                                  \
  X(Eth_Conn_Primary_DNS2, Text, "8")                                  \
  X(Eth_Conn_Primary_DNS3, Text, "8")                                  \
  X(Eth_Conn_Primary_DNS4, Text, "8")                                  \
  X(Eth_Conn_Secondary_DNS1, Text, "8")                                \
  X(Eth_Conn_Secondary_DNS2, Text, "8")                                \
  X(Eth_Conn_Secondary_DNS3, Text, "8")                                \
  X(Eth_Conn_Secondary_DNS4, Text, "8")                                \
  X(LoRaWAN_Mode, Mode, "Gateway")                                     \
  X(LoRaWAN_RF_Band, Item, "EU868")                                    \
  X(LoRaWAN_Server_Address, Text, kDefaultLoRaWANServerAddress)        \
  X(LoRaWAN_Server_Port_Up, Text, "1780")                              \
  X(LoRaWAN_Server_Port_Down, Text, "1780")                            \
  X(LoRaWAN_KeepAlive_Interval, Text, "10")                            \
  X(LoRaWAN_Network_Type, Item, "Private")                             \
  X(LoRaWAN_Adaptive_DataRate, Flag, "0")                              \
  X(LoRaWAN_DataRate, Item, "")                                        \
  X(LoRaWAN_Transmission_Type, Item, "Unconfirmed")                    \
  X(LoRaWAN_Join_EUI, Hex, "")                                         \
  X(LoRaWAN_Activation_Method, Item, "Activation by Personalization [ABP]") \
  X(LoRaWAN_Device_Address, Hex, "")                                   \
  X(LoRaWAN_Network_Session_Key, Hex, "")                              \
  X(LoRaWAN_Application_Session_Key, Hex, "")                          \
  X(LoRaWAN_Application_Key, Hex, "")                                  \
  X(LoRaWAN_Class, Item, "A")                                          \
  X(LoRaWAN_Diagostic_Position, Text, "0")                             \
  X(LoRaWAN_RX2_Datarate, Item, "")                                    \
  X(LoRaWAN_Frequency_Sub_Band, Item, "1")                             \
  X(Modbus_TCP_Master_IP1, Text, "192")                                \
  X(Modbus_TCP_Master_IP2, Text, "168")                                \
  X(Modbus_TCP_Master_IP3, Text, "0")                                  \
  X(Modbus_TCP_Master_IP4, Text, "5")                                  \
  X(Modbus_TCP_Master_SM1, Text, "255")                                \
  X(Modbus_TCP_Master_SM2, Text, "255")                                \
  X(Modbus_TCP_Master_SM3, Text, "255")                                \
  X(Modbus_TCP_Master_SM4, Text, "0")                                  \
  X(Modbus_TCP_Master_GAT1, Text, "192")                               \
  X(Modbus_TCP_Master_GAT2, Text, "168")                               \
  X(Modbus_TCP_Master_GAT3, Text, "0")                                 \
  X(Modbus_TCP_Master_GAT4, Text, "1")                                 \
  X(Modbus_TCP_Master_EN_GAT, Flag, "0")                               \
  X(Modbus_TCP_Master_TimeOut, Text, "1000")                           \
  X(Modbus_TCP_Master_Cyclic, Text, "100")                             \
  X(WiFi_Type, Index, "0")                                             \
  X(WiFi_IP1, Text, "192")                                             \
  X(WiFi_IP2, Text, "168")                                             \
  X(WiFi_IP3, Text, "0")                                               \
  X(WiFi_IP4, Text, "100")                                             \
  X(WiFi_SM1, Text, "255")                                             \
  X(WiFi_SM2, Text, "255")                                             \
  X(WiFi_SM3, Text, "255")                                             \
  X(WiFi_SM4, Text, "0")                                               \
  X(WiFi_EN_Gateway, NFlag, "0")                                       \
  X(WiFi_GAT1, Text, "192")                                            \
  X(WiFi_GAT2, Text, "168")                                            \
  X(WiFi_GAT3, Text, "0")                                              \
  X(WiFi_GAT4, Text, "1")                                              \
  X(WiFi_IP2_IP1, Text, "192")                                         \
  X(WiFi_IP2_IP2, Text, "168")                                         \
  X(WiFi_IP2_IP3, Text, "0")                                           \
  X(WiFi_IP2_IP4, Text, "110")                                         \
  X(WiFi_IP2_SM1, Text, "255")                                         \
  X(WiFi_IP2_SM2, Text, "255")                                         \
  X(WiFi_IP2_SM3, Text, "255")                                         \
  X(WiFi_IP2_SM4, Text, "0")                                           \
  X(WiFi_IP2_EN_Gateway, NFlag, "0")                                   \
  X(WiFi_IP2_GAT1, Text, "192")                                        \
  X(WiFi_IP2_GAT2, Text, "168")                                        \
  X(WiFi_IP2_GAT3, Text, "0")                                          \
  X(WiFi_IP2_GAT4, Text, "1")                                          \
  X(WiFi_SSID, Text, "")                                               \
  X(WiFi_PWD, Text, "")                                                \
  X(WiFi_Secure_Type, Index, "0")                                      \
  X(WiFi_EN_DHCP, NFlag, "0")                                          \
  X(WiFi_DHCP_First_IP1, Text, "192")                                  \
  X(WiFi_DHCP_First_IP2, Text, "168")                                  \
  X(WiFi_DHCP_First_IP3, Text, "0")                                    \
  X(WiFi_DHCP_First_IP4, Text, "200")                                  \
  X(WiFi_DHCP_SM1, Text, "255")                                        \
  X(WiFi_DHCP_SM2, Text, "255")                                        \
  X(WiFi_DHCP_SM3, Text, "255")                                        \
  X(WiFi_DHCP_SM4, Text, "0")                                          \
  X(WiFi_Lease_Time, Text, "86400")                                    \
  X(WiFi_Max_Client, Index, "0")                                       \
  X(WiFi_Channel, Index, "1")

// Host name of the LoRaWAN network server a new project starts with (European region).
inline constexpr const char* kDefaultLoRaWANServerAddress = "eu1.cloud.thethings.network";

enum class P : int {
#define TQ520_PARGEN_ENUM(name, enc, def) name,
  TQ520_PARGEN_FIELDS(TQ520_PARGEN_ENUM)
#undef TQ520_PARGEN_ENUM
};

inline constexpr int kParGenCount = 90;

enum class Encoding { Index, Item, Flag, NFlag, Text, Hex, Mode };

struct FieldDef {
  const char* element;
  Encoding encoding;
  const char* defaultValue;
};

const FieldDef& field_def(P p);
const std::array<FieldDef, kParGenCount>& field_defs();

// The values the dialog carries without a control of its own: the mode, the end-node
// settings of the LoRaWAN radio and the second Wi-Fi address block. They are read and
// written back exactly as the file holds them (a missing element gives the default), so
// a save changes nothing that the engineer could not see.
bool kept_as_read(P p);

// The field that follows p in file order (p + n).
constexpr P operator+(P p, int n) { return static_cast<P>(static_cast<int>(p) + n); }

// The values of one ParGen.xml, each in its saved text form.
struct ParGen {
  std::array<std::string, kParGenCount> values;

  ParGen();  // every field at its default (band EU868 with its first data rate and RX2)

  const std::string& operator[](P p) const { return values[static_cast<std::size_t>(p)]; }
  std::string& operator[](P p) { return values[static_cast<std::size_t>(p)]; }
  bool flag(P p) const { return (*this)[p] == "1"; }
  void setFlag(P p, bool on) { (*this)[p] = on ? "1" : "0"; }
  // Selected position of an Index field.
  int index(P p) const;
  bool operator==(const ParGen&) const = default;
};

// Reads the values from a root element the way the dialog does: each element on its
// own, a missing element keeps its default; the band first, then its data-rate and
// RX2 lists, then the stored data rate and RX2 matched against them.
ParGen read_par_gen(const pugi::xml_node& root);

// Builds the document: root Par_Gen, the version comment after it, 90 elements.
void write_par_gen(const ParGen& v, pugi::xml_document& doc);

struct ParGenLoad {
  ParGen values;       // defaults unless ok
  bool ok = false;     // read from the file
  bool missing = false;
  // Read, but the document does not start with its root element (an XML declaration
  // or a comment comes first), so every value is a default and nothing of the file
  // was taken: a save would replace what it holds.
  bool rootNotFirst = false;
  std::string error;   // for a file that exists but cannot be read or parsed
};

// Loads a ParGen.xml. A missing file is not an error (ok stays false, missing set,
// values are the defaults); a damaged one gives the defaults and the reason.
ParGenLoad load_par_gen(const std::filesystem::path& file);

bool save_par_gen(const ParGen& v, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace tq520
