#pragma once
// CSV export and import of the editors' tables: the device table, the uplink and
// downlink rules of every device, and the Modbus read and write requests.
//
// A CSV file has a header row naming its columns by the project file's attribute names
// (the English column titles are accepted too, in any case and any order); each further
// row is one device, rule or request. Rule files carry a DeviceEUI column naming the
// device each rule belongs to. Import puts the rows into the records, runs the editor's
// checks on every imported row and reports every problem with its CSV line and column;
// the caller decides whether to keep the result (the command line writes the project
// file only when there is no problem).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/Delimited.hpp"
#include "core/rules/LoRaWAN.hpp"
#include "core/rules/Modbus.hpp"

namespace tq520 {
class TextTable;
}

namespace tq520::rules {

enum class CsvTable { Devices, Uplink, Downlink, ModbusRead, ModbusWrite };

// "devices", "uplink", "downlink", "modbus-read", "modbus-write".
const char* csv_table_name(CsvTable table);
std::optional<CsvTable> csv_table_from_name(std::string_view name);
inline bool is_lorawan_table(CsvTable t) {
  return t == CsvTable::Devices || t == CsvTable::Uplink || t == CsvTable::Downlink;
}

// One column of a CSV file: its attribute name and the text index of its English title.
struct CsvColumn {
  std::string attribute;
  int title = -1;
};

// A problem of an import: the CSV line (0 when it concerns the whole file), the column
// (attribute name, or the header text for an unknown column; empty for the whole row)
// and the message, for the check messages exactly as the editor's box shows them.
struct ImportProblem {
  int line = 0;
  std::string column;
  std::string message;
  bool operator==(const ImportProblem&) const = default;
};

struct ImportResult {
  std::vector<ImportProblem> problems;
  int imported = 0;  // rows put into the records
  bool ok() const { return problems.empty(); }
};

// "line 4, column DeviceEUI: message" (line and column left out when they are not known),
// in the language of texts; without texts in English, as the command line prints it.
std::string format_problem(const ImportProblem& p, const TextTable& texts);
std::string format_problem(const ImportProblem& p);

// Maps the header's fields to the columns (by attribute name, then by English title;
// trimmed, any case). fieldColumn[i] is the column index of field i, or -1 for an
// unknown or repeated column, which is reported.
struct HeaderMap {
  std::vector<int> fieldColumn;
  std::vector<ImportProblem> problems;
  // Whether column k appears in the header.
  bool has(int k) const;
};
HeaderMap map_header(const TextRecord& header, const std::vector<CsvColumn>& columns,
                     const TextTable& texts);

// ---- LoRaWAN ---------------------------------------------------------------------------

// The columns of a LoRaWAN table's CSV: devices as the device element's attributes; rules
// DeviceEUI first, then the rule element's attributes.
const std::vector<CsvColumn>& lorawan_csv_columns(CsvTable table);

// The rows of a table, header first: every record with a Device EUI in row order (in
// end-node mode only record 1, the node, with or without one), for rules every rule of
// each such device in list order.
TextRows export_lorawan_csv(const DeviceList& devices, bool gatewayMode, CsvTable table);

// Imports a CSV file into the records. Without append the table is replaced (the device
// list, or every device's rules of that kind); with it the rows follow the last device
// row that holds anything (the last rule of their device that holds anything).
// Rows without data (check boxes aside) are skipped without a word; a row with data but
// without its key (Device EUI; uplink Port and StartTest; downlink Port) is reported.
// Device rows that repeat a Device EUI (trimmed, any case) of an earlier line, or when
// appending of a device already in the table, are reported with that line or row.
// Every text column takes its text as it stands (the RX2 data rate too, as the editor
// keeps a value its band's list does not hold: band is no longer needed), the method and
// the class one of their items, and no column a control character other than the tab.
// In end-node mode rules rows belong to the node (record 1) whatever their DeviceEUI
// says, and the column may be left out.
// Rows that cannot be placed (an unknown or ambiguous DeviceEUI, rows beyond the
// capacity) are reported and left out; every placed row is checked and its first failure
// reported. A file that cannot be read at all (malformed CSV, no header, an unknown
// table for the mode) changes nothing. Messages are in the language of texts.
ImportResult import_lorawan_csv(std::string_view bytes, CsvTable table, bool append,
                                DeviceList& devices, bool gatewayMode, std::string_view band,
                                const TextTable& english);

// ---- Modbus ----------------------------------------------------------------------------

// The columns of a request table's CSV: the row element's attributes without Index_Topic
// (the topic column is never used in this system).
const std::vector<CsvColumn>& modbus_csv_columns(CsvTable table);

// Header first, then every request that holds anything (check boxes aside), the cells
// as stored.
TextRows export_modbus_csv(const ModbusTables& tables, CsvTable table);

// Imports a CSV file into one request table (replacing it, or after the last row that
// holds anything with append). Check-box cells take Y/N, 1/0, true/false, x/empty, list
// cells their items, text cells their text without control characters but the tab;
// rows without data (check boxes aside) are skipped without a word; a row with data but
// without a Slave IP Address and rows beyond 512 are reported and left out; every
// placed row is checked by the editor's check.
ImportResult import_modbus_csv(std::string_view bytes, CsvTable table, bool append,
                               ModbusTables& tables, const TextTable& texts);

}  // namespace tq520::rules
