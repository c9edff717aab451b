#pragma once
// Device lists of the LoRaWAN network servers, in and out of the device table: The
// Things Stack's device CSV and device JSON (a stream of objects or one array), and
// ChirpStack's device JSON (an array of objects with device, deviceKeys and
// deviceActivation, in camelCase or snake_case).
//
// Each format has one converter behind a small interface: a reader that turns the
// file into devices in the table's terms, each with the field of the file every value
// came from, and (for the formats a server imports) a writer. The import around them
// is shared: it places the devices as the CSV import of the table does (replace or
// append, one device per Device EUI, at most the table's capacity, rules staying with
// their device), fills what the servers do not carry (Diag. TimeOut, a Device Address
// for devices that have not joined yet), runs the device checks and reports every
// problem with its line or object number and field. The caller keeps the result only
// when there is no problem.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/TableCsv.hpp"
#include "core/rules/LoRaWAN.hpp"

namespace tq520 {
class TextTable;
}

namespace tq520::rules {

enum class ServerFormat { TtsCsv, TtsJson, ChirpStackJson };

// "tts-csv", "tts-json", "chirpstack-json".
const char* server_format_name(ServerFormat format);
std::optional<ServerFormat> server_format_from_name(std::string_view name);
// Whether the format can be written (the two forms The Things Stack imports).
bool server_format_writable(ServerFormat format);

// The format of a file's bytes: JSON whose first device holds "ids" (The Things Stack)
// or "device", "deviceKeys", "deviceActivation" (or their snake_case names:
// ChirpStack); otherwise CSV whose header names dev_eui. Nothing when neither fits.
std::optional<ServerFormat> detect_server_format(std::string_view bytes);

// A device as a list gives it, in the table's terms.
struct ServerDevice {
  int place = 0;  // CSV line or 1-based JSON object number
  std::array<std::string, kDeviceTextCount> text;   // by DeviceText; method and class set
  // The file's field of each value: names the readers know, never text of the file.
  std::array<std::string_view, kDeviceTextCount> field;
  bool classB = false;       // class B supported (and class C not)
  bool carriesClass = true;  // whether the format says the class at all
  bool carriesRx2 = false;   // whether the device's entry gave an RX2 data-rate index
  std::int64_t rx2Index = -1;
};

// What a reader gives: the devices and the problems of the file itself.
struct ServerList {
  std::vector<ServerDevice> devices;
  std::vector<ImportProblem> problems;
};

// One converter per format.
struct ServerConverter {
  ServerFormat format;
  bool objects;  // places are JSON object numbers rather than lines
  ServerList (*read)(std::string_view bytes, const TextTable& texts);
  // Nullptr for a format that is only read.
  std::string (*write)(const DeviceList& devices, std::string_view band);
};
const ServerConverter& server_converter(ServerFormat format);

struct ServerImportOptions {
  bool append = false;
  // Diag. TimeOut of every imported device; without it a device already in the table
  // keeps its own and a new one gets 0.
  std::optional<std::int64_t> diagTimeOut;
  // Where the Device Addresses of devices that have not joined yet start counting.
  std::uint32_t firstDevAddr = 1;
};

struct ServerImportResult {
  std::vector<ImportProblem> problems;  // anything here: keep nothing
  std::vector<ImportProblem> notes;     // what the import decided, for the report
  int imported = 0;
  bool objects = false;  // places are JSON object numbers rather than lines
  bool ok() const { return problems.empty(); }
};

// Reads a device list into the table (replacing the device list, or after its last
// device with append). Per device: Device EUI; Join EUI (empty: all zeros); Device Name
// (the name, else the device id unless it is the server's default "eui-" id); OTAA when
// a root key is given, ABP otherwise, with its keys and Device Address; Class C when
// class C is supported, else A (class B, which the table cannot hold, is noted);
// RX2 Datarate from the data-rate index by the band (an index outside the band's
// list is noted and leaves it empty; without an index a device already in the table
// keeps its own); Mnemonic from the description. Devices already in the table (same
// Device EUI, when replacing) keep their rules, their Enable box, and what the list
// does not say. An OTAA device without an address keeps the one it had in the table,
// or gets the next address no device uses from options.firstDevAddr on (noted).
// Messages are in the language of texts.
ServerImportResult import_server_devices(std::string_view bytes, ServerFormat format,
                                         const ServerImportOptions& options, DeviceList& devices,
                                         std::string_view band, const TextTable& texts);

// "line 4, column dev_eui: message" or "object 3, field ids.dev_eui: message".
std::string format_server_problem(const ImportProblem& p, bool objects, const TextTable& texts);
// Every problem, then every note, each formatted.
std::vector<std::string> server_report_lines(const ServerImportResult& r, const TextTable& texts);

// The devices of the table (every record with a Device EUI, in row order) as The Things
// Stack imports them: OTAA devices with their Join EUI and Application Key, ABP ones
// with their session (Device Address and the two session keys), class C as
// supports_class_c, the RX2 data rate as the band's data-rate index. The frequency plan
// and the LoRaWAN versions are left for the user to give at the server's import.
std::string export_server_devices(const DeviceList& devices, ServerFormat format,
                                  std::string_view band);

// A hexadecimal or base64 key, EUI or address as upper-case hex digits; text that is
// neither comes back trimmed as it stands (so the device checks report it).
std::string key_hex(std::string_view text);

}  // namespace tq520::rules
