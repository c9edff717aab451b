#pragma once
// Device lists of the LoRaWAN network servers, in and out of the device table: The
// Things Stack's device CSV and device JSON (a stream of objects or one array), and
// ChirpStack's device JSON (an array of objects with device, deviceKeys and
// deviceActivation, in camelCase or snake_case).
//
// Each format has one converter behind a small interface: a reader that turns the
// file into devices in the table's terms, each with the field of the file every value
// came from, and (for the formats a server imports) a writer. The import around them
// is shared: it places the devices by the same routine as the CSV import of the table
// (DevicePlacement.hpp: replace or append, one device per Device EUI, at most the
// table's capacity, rules staying with their device), fills what the servers do not
// carry (Diag. TimeOut, a Device Address for devices that have not joined yet), runs
// the device checks and reports every problem with its line or object number and
// field. The caller keeps the result only when there is no problem.
#include <cstdint>
#include <optional>
#include <set>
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
  std::optional<bool> enable;  // whether the list says the device is enabled
};

// What a reader gives: the devices and the problems of the file itself.
struct ServerList {
  std::vector<ServerDevice> devices;
  std::vector<ImportProblem> problems;
  // A CSV's header names: a problem of a value in a column the file does not have is
  // told with the columns it has.
  std::optional<std::vector<std::string>> columns;
  // Devices after those read, left unread because the table cannot hold them all.
  std::size_t unread = 0;
};

// What an export gives: the file, or the problems that keep it from being written, and
// notes on what the file cannot carry. Problems and notes name the device row
// ("device row 3: ..."); a problem of the whole table has row 0.
struct ServerExportResult {
  std::string text;
  std::vector<ImportProblem> problems;  // anything here: write nothing
  std::vector<ImportProblem> notes;
  int exported = 0;
  // A CSV was asked for a table of both activation methods: the caller says how to
  // export them (the JSON, or one method at a time).
  bool mixedActivation = false;
  bool ok() const { return problems.empty(); }
};

// One converter per format.
struct ServerConverter {
  ServerFormat format;
  bool objects;  // places are JSON object numbers rather than lines
  ServerList (*read)(std::string_view bytes, const TextTable& texts);
  // Writes the devices of the given rows into out.text, with problems and notes in
  // out; nullptr for a format that is only read.
  void (*write)(const DeviceList& devices, const std::vector<int>& rows, std::string_view band,
                ServerExportResult& out, const TextTable& texts);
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

// Which devices an export takes, by activation method.
enum class ExportActivation { All, OTAA, ABP };
// "otaa", "abp".
std::optional<ExportActivation> export_activation_from_name(std::string_view name);

// The devices of the table (every record with a Device EUI, in row order; with an
// activation filter only those of that method) as The Things Stack imports them: OTAA
// devices with their Join EUI and Application Key, ABP ones with their session (Device
// Address and the two session keys), class C as supports_class_c, and each with a
// device id the server accepts, unique in the file. The frequency plan and the LoRaWAN
// versions are left for the user to give at the server's import.
//
// The JSON carries both methods and the RX2 data rate (as the band's data-rate index).
// The server's CSV converter sets every column of its header on every row, an empty
// cell included (an empty key is a key of zeros, an empty app_key makes a device
// join), so a CSV holds devices of one method, only the columns that converter reads
// and no empty cell in them: a table of both methods without a filter is refused, and
// what the CSV cannot carry (the RX2 data rate; a Mnemonic when some devices have none)
// is noted. A device whose EUI, key or address is not of its length is a problem, as
// no value is written that the server would take for another.
ServerExportResult export_server_devices(const DeviceList& devices, ServerFormat format, std::string_view band,
                                         ExportActivation activation, const TextTable& texts);

// "device row 3: message" (or the message alone for row 0).
std::string format_export_problem(const ImportProblem& p, const TextTable& texts);

// The device id The Things Stack gets for a device: its name in lower case with runs
// of other characters as one hyphen, if that makes an id the server accepts
// ([a-z0-9] with single inner hyphens, 3 to 36 characters) and no id in used has it;
// otherwise "eui-" and the Device EUI in lower case, with "-2", "-3"... while that is
// taken. The id is added to used.
std::string tts_device_id(std::string_view name, std::string_view devEui, std::set<std::string>& used);
// Whether The Things Stack accepts the text as a device id.
bool valid_tts_device_id(std::string_view id);

// A hexadecimal or base64 key, EUI or address as upper-case hex digits; text that is
// neither comes back trimmed as it stands (so the device checks report it).
std::string key_hex(std::string_view text);

}  // namespace tq520::rules
