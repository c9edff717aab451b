#pragma once
// LoRaWAN_Gateway.xml: the one walk of the file's elements, shared by the LoRaWAN dialog
// and the image compiler (each interprets the attributes by its own rules), the dialog's
// reader and writer, and the LoRaWAN settings the dialog takes from ParGen.xml.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/rules/LoRaWAN.hpp"

namespace tq520 {

inline constexpr const char* kLoRaWANFileName = "LoRaWAN_Gateway.xml";
// Device EUI of record 1 of an end node that has no device in its file yet, so that the
// node's rules have a device entry to be saved under.
inline constexpr const char* kEndNodePlaceholderEUI = "0001020304050607";

// ---- The walk ------------------------------------------------------------------------

// One device element with the elements below it; a missing element is a null node.
struct LoRaWANDeviceNodes {
  pugi::xml_node element;
  pugi::xml_node rules;     // LoRaWAN_Rules
  pugi::xml_node uplink;    // LoRaWAN_UpLink_Rules
  pugi::xml_node downlink;  // LoRaWAN_DownLink_Rules
  std::vector<pugi::xml_node> uplinkRules;    // element children of uplink, in order
  std::vector<pugi::xml_node> downlinkRules;  // element children of downlink, in order
};

struct LoRaWANParse {
  std::string error;  // the root or the device list is missing
  std::vector<LoRaWANDeviceNodes> devices;  // element children of the device list
  bool ok() const { return error.empty(); }
};

// The root LoRaWAN_Gateway is found by name among the document's top-level nodes (a
// declaration or comment may stand in front), the device list by name below it; devices
// and rules are the element children of their lists, by position whatever their names.
// Errors name the file ("LoRaWAN_Gateway.xml: ...").
LoRaWANParse parse_lorawan_gateway(const pugi::xml_document& doc);

// Where an element stands, for messages: "LoRaWAN_Gateway.xml: device 3" and
// "LoRaWAN_Gateway.xml: device 3, uplink rule 5" (positions from 1).
std::string lorawan_device_where(std::size_t device);
std::string lorawan_rule_where(std::size_t device, RuleKind kind, std::size_t rule);

// ---- Settings from ParGen.xml ------------------------------------------------------

// The two values of the parameter file the LoRaWAN dialog depends on, read below its
// first element as the compiler reads them. A missing or unreadable file, or a missing
// element, gives gateway mode and the default RX2 list.
struct LoRaWANSettings {
  bool gatewayMode = true;
  std::string band;  // text of LoRaWAN_RF_Band, empty when missing
};
LoRaWANSettings read_lorawan_settings(const std::filesystem::path& parGenFile);
// Gateway mode unless LoRaWAN_Mode, upper-cased, is "END NODE".
bool Is_a_Master(const std::filesystem::path& parGenFile);

// ---- The dialog's reader and writer ------------------------------------------------

struct LoRaWANLoad {
  bool ok = false;
  bool missing = false;  // no file: not an error
  std::string error;     // the file exists but cannot be read; names the file
  int devices = 0;       // device elements read (records 1 .. devices)
};

// Reads the file into the records, which must be new devices (DeviceList::reset):
// device element i fills record i, in both modes. In end-node mode record 1 is the
// node, the only one the editor shows; the elements after it are also kept as they are
// (DeviceList::keepElements) for the writer, and only their rules need be complete. A
// file that cannot be read, or holds more than 1000 devices, leaves every record new.
// In end-node mode, when record 1 has no Device EUI, it receives the placeholder EUI.
LoRaWANLoad load_lorawan_gateway(const std::filesystem::path& file, bool gatewayMode,
                               DeviceList& devices);
// The same from a document already parsed (with kProjectParseOptions), or from the walk
// of its elements (parse_lorawan_gateway), which must not outlive the document.
LoRaWANLoad read_lorawan_gateway(const pugi::xml_document& doc, bool gatewayMode, DeviceList& devices);
LoRaWANLoad read_lorawan_gateway(const LoRaWANParse& parsed, bool gatewayMode, DeviceList& devices);

// Builds the document: root, then the version comment, then under the root the device
// list. Gateway mode: every record that is not empty (device_content), in row order,
// with its rules that are not empty (rule_content); empty records and rules are skipped
// and those below move up. End-node mode: record 1 the same way, then the kept device
// elements unchanged. Attributes in the file's order, values as typed.
void write_lorawan_gateway(const DeviceList& devices, bool gatewayMode, pugi::xml_document& doc);

// Writes the file atomically; false (with the reason) when it cannot be written.
bool save_lorawan_gateway(const DeviceList& devices, bool gatewayMode,
                        const std::filesystem::path& file, std::string* error = nullptr);

// ---- The file loaded and checked as the dialog does on OK --------------------------

struct LoRaWANFileCheck {
  bool readable = true;
  std::string error;  // why the file cannot be read
  std::optional<LoRaWANCheckFailure> failure;  // what OK shows: the first that is no warning
  std::vector<LoRaWANCheckFailure> failures;   // every device's and rule's first failure,
                                               // and the warnings
};
// projectDir holds LoRaWAN_Gateway.xml and ParGen.xml (for the mode). The records are
// judged by check_lorawan_rows: exactly what the compiler reads.
// parsed: LoRaWAN_Gateway.xml as the caller has already parsed it (with
// kProjectParseOptions) and walked (parse_lorawan_gateway), to be judged instead of
// reading the file again.
LoRaWANFileCheck check_lorawan_file(const std::filesystem::path& projectDir,
                                    const LoRaWANParse* parsed = nullptr);

}  // namespace tq520
