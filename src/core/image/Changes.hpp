#pragma once
// What an update changes on the device: two decoded image pairs compared in the device's
// own terms. Parameters by name, devices by Device EUI with their rules by position,
// Modbus requests by slave, ID, function and register address, and the concentrator
// text setting by setting. The result is data; ChangesText.hpp puts it into words.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <set>
#include <string>
#include <vector>

#include "core/image/Decoder.hpp"
#include "core/image/Report.hpp"

namespace tq520::image {

enum class ChangeKind { Added, Removed, Changed, Enabled, Disabled };

// One field of a parameter, device, rule or request. An added item has only `after`,
// a removed one only `before`. A secret (a key, the Wi-Fi password) is reported as
// changed; its values are shown only when asked for.
struct FieldChange {
  std::string name;
  std::optional<std::string> before, after;
  bool secret = false;
};

enum class ParameterGroup { Network, Modbus, WiFi, LoRaWAN };

struct ParameterChange {
  ParameterGroup group = ParameterGroup::Network;
  FieldChange field;
  // A setting of the concentrator text (its name is the setting's path there).
  bool concentrator = false;
};

struct RuleChange {
  bool downlink = false;
  std::size_t position = 0;  // from 1, within the device's rules of that direction
  ChangeKind kind = ChangeKind::Changed;
  std::vector<FieldChange> fields;
};

struct DeviceChange {
  std::string devEui;
  std::string name;                 // of the newer side where it has the device
  std::optional<ChangeKind> kind;   // none: the device is the same, some of its rules are not
  std::vector<FieldChange> fields;  // changed fields; every field of an added or removed device
  std::vector<RuleChange> rules;
};

struct RequestChange {
  ChangeKind kind = ChangeKind::Changed;
  // What identifies the request, from the newer side where it has the request.
  std::string slave, slaveId, function, address;
  std::vector<FieldChange> fields;
};

struct ChangeCounts {
  std::size_t devicesAdded = 0, devicesRemoved = 0, devicesChanged = 0, devicesEnabled = 0,
              devicesDisabled = 0;
  std::size_t rulesAdded = 0, rulesRemoved = 0, rulesChanged = 0;
  std::size_t requestsAdded = 0, requestsRemoved = 0, requestsChanged = 0;
};

struct ImageChanges {
  std::vector<ParameterChange> parameters;  // bank 1, the LoRaWAN header, then the concentrator text
  std::vector<DeviceChange> devices;        // in the newer side's order, then the removed ones
  std::vector<RequestChange> requests;
  bool empty() const { return parameters.empty() && devices.empty() && requests.empty(); }
  ChangeCounts counts() const;
};

// What a side knows beyond its images: the Device EUIs its project holds but leaves out
// of the image because they are disabled (upper case). Images alone know nothing of them,
// so a device missing from one image is then "removed" or "added".
struct SideFacts {
  std::set<std::string> disabledDevices;
};

// Compares the reports of two sound inspections (Inspect_Banks) of the older and the
// newer images.
ImageChanges Compare_Images(const Report& before, const Report& after,
                            const SideFacts& beforeFacts = {}, const SideFacts& afterFacts = {});

// The records of bank 2 that Compare_Images need not see whole, as the same for the
// inspection of either side: a Modbus request, device or rule that holds the same bytes at
// the same place in both image pairs and that the comparison pairs with its twin whatever
// the other records hold. A request's slave, ID, function and register address, and a
// device's Device EUI, occur once on each side; a device decodes alike only with the same
// RF band; a rule's test data is the same, it belongs to a device so paired, at the same
// position among that device's rules of its direction. Nothing when either pair does not
// follow the layout (its inspection then finds problems, and nothing is compared).
BriefRecords alike_records(std::span<const std::uint8_t> beforeBank1,
                           std::span<const std::uint8_t> beforeBank2,
                           std::span<const std::uint8_t> afterBank1,
                           std::span<const std::uint8_t> afterBank2);

// The concentrator text's settings as path and value text, in the order of the text
// ("gateway_conf.server_address", "SX130x_conf.radio_0.freq", "...channels[2].freq_hz").
// The text is JSON with C-style comments; nothing when it is not.
std::optional<std::vector<std::pair<std::string, std::string>>> concentrator_settings(
    std::string_view text);

}  // namespace tq520::image
