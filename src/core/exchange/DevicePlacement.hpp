#pragma once
// Placing the devices of an imported list into the device table: what the import of the
// table's own CSV (and spreadsheets, which go through it) and the import of a network
// server's list share. The imports differ in how they read an entry and in what they
// add to a placed device; the placement itself is here, once: where the list starts
// (replacing the device list, or after its last device that holds anything), the
// table's capacity, one device per Device EUI in the file, no second device of an EUI
// the table holds when appending, and the rules staying with a device a replacing list
// names again.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/exchange/TableCsv.hpp"
#include "core/rules/LoRaWAN.hpp"

namespace tq520 {
class TextTable;
}

namespace tq520::rules {

// One entry of an imported list, as its reader gives it.
struct ImportedDevice {
  TDeviceLoRa device;
  int place = 0;         // CSV line or 1-based JSON object number
  std::string euiField;  // the file's name of the Device EUI, for the problems of the EUI
};

// Where an entry went.
struct PlacedDevice {
  std::size_t entry = 0;  // index of the entry in the list
  int place = 0;
  int row = 0;  // device row of the table
};

struct DevicePlacement {
  DeviceList table;  // the device table with the list placed
  std::vector<PlacedDevice> placed;
};

struct PlacementOptions {
  bool append = false;
  // Places are JSON object numbers: a repeated Device EUI names the object, not the line.
  bool objects = false;
  // Entries after the list's last that were not read: the capacity problem counts them.
  std::size_t unread = 0;
};

// The problem of the first entry beyond the device table's capacity, with after entries
// behind it: "…holds at most N devices: this row and the M rows after it are left out",
// in its form for M (none, one, more).
std::string too_many_devices_text(const TextTable& texts, std::size_t after);

// Reads entry i, adding its own problems (of its fields) to problems; nothing for an
// entry that holds no data, which is passed over without a word.
using ReadImportedDevice =
    std::function<std::optional<ImportedDevice>(std::size_t i, std::vector<ImportProblem>& problems)>;
// Completes a device before it goes into its row. old is the table's device of the same
// Device EUI when a replacing list names it again (the only device of that EUI in the
// table), whose uplink and downlink rules the device has already taken; nullptr else.
using SettleImportedDevice =
    std::function<void(TDeviceLoRa& device, const TDeviceLoRa* old, const PlacedDevice& at)>;

// Places count entries into a copy of table, in order. An entry beyond the table's
// capacity ends the list with one problem that counts the entries left out (its own
// problems are not reported: it is not read further); an entry without a Device EUI, one
// whose EUI (trimmed, any case) an earlier entry has, and when appending one whose EUI
// the table holds are reported and left out. settle (may be empty) sees every device
// that is placed. Messages are in the language of texts.
DevicePlacement place_devices(const DeviceList& table, const PlacementOptions& options, std::size_t count,
                              const ReadImportedDevice& read, const SettleImportedDevice& settle,
                              std::vector<ImportProblem>& problems, const TextTable& texts);

}  // namespace tq520::rules
