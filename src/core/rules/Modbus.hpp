#pragma once
// The Modbus TCP master requests: the two request tables of the editor, the one walk of
// ModbusTCPM_SetAccess.xml (shared with the image compiler, which interprets the same
// attributes by its own rules), the editor's reader and writer, and the OK check.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/rules/MessageLine.hpp"
#include "core/rules/Table.hpp"

namespace tq520 {

inline constexpr const char* kModbusFileName = "ModbusTCPM_SetAccess.xml";
inline constexpr const char* kModbusRootElement = "PROFINET_Master_to_Modbus_TCP_Master";
inline constexpr int kModbusTableRows = 512;    // rows of each request table
inline constexpr int kModbusDataBytes = 1500;   // NByte_IN and NByte_OUT

// Data columns of the read table; each holds the attribute of the same position in
// kModbusReadAttributes (column c, attribute c - 1).
namespace modbus_read {
enum Column : int {
  Enable = 1, IP_Address, Port, Slave_ID, Type, Address, NPoint, PollTime, MaxError, Position,
  Bit, Swap, SwapWord, Topic, Mnemonic
};
inline constexpr int kColumns = 15;
}  // namespace modbus_read
namespace modbus_write {
enum Column : int {
  Enable = 1, IP_Address, Port, Slave_ID, Type, Address, NPoint, PollTime, OnChange, OnCMD,
  MaxError, Position, Bit, Swap, SwapWord, Mnemonic
};
inline constexpr int kColumns = 16;
}  // namespace modbus_write

// Row attributes in the order they are written.
inline constexpr std::array<const char*, modbus_read::kColumns> kModbusReadAttributes = {
    "Enable", "IP_Address", "Port",  "Slave_ID", "Type", "Address",     "NPoint",  "PollTime",
    "MaxError", "Position", "Bit",   "Swap",     "SwapWord", "Index_Topic", "Mnemonic"};
inline constexpr std::array<const char*, modbus_write::kColumns> kModbusWriteAttributes = {
    "Enable",   "IP_Address", "Port",     "Slave_ID", "Type", "Address", "NPoint", "PollTime",
    "OnChange", "OnCMD",      "MaxError", "Position", "Bit",  "Swap",    "SwapWord", "Mnemonic"};

// ---- The walk --------------------------------------------------------------------------

struct ModbusParse {
  std::string error;            // Modbus_Read or Modbus_Write is missing (names the file)
  bool rootNotFirst = false;    // something other than the root element comes first
  pugi::xml_node root;          // the document's first top-level element
  std::vector<pugi::xml_node> reads, writes;  // element children of the lists, in order
  bool ok() const { return error.empty(); }
};

// The lists Modbus_Read and Modbus_Write are looked up by name below the document's
// first top-level element; their rows are their element children, by position whatever
// their names. rootNotFirst tells a reader that insists on the root being the first
// node of the document.
ModbusParse parse_modbus_set_access(const pugi::xml_document& doc);

// ---- The editor's tables ---------------------------------------------------------------

// The two tables as the dialog shows them (column definitions included). `topics` is
// List_Publish_Topic, empty in this system: the Topic column stays hidden and empty.
struct ModbusTables {
  ModbusTables();
  rules::Table read;
  rules::Table write;
  std::vector<std::string> topics;

  // Every row: Enable "Y", every other cell (hidden ones included) empty.
  void reset();
};

// Position of the first topic equal to text, or -1; the topic at index, or "".
int Get_Index_From_Topic(const std::vector<std::string>& topics, std::string_view text);
std::string Get_Topic_From_Index(const std::vector<std::string>& topics, std::int64_t index);

struct ModbusLoad {
  bool ok = false;       // read from the file
  bool missing = false;  // no file: empty tables, not an error
  std::string error;     // the file exists but cannot be read; the tables are left empty
  int readRows = 0;      // rows of each list read from the file (rows 1 .. n of its table)
  int writeRows = 0;
};

// Resets the tables and reads the file into them as the dialog does when it is shown:
// rows by position, each cell the attribute's text unchanged, a missing Enable "Y", a
// missing Swap, SwapWord or (write) OnCMD "N", the Topic from Index_Topic. A file that
// is not well-formed, does not start with its root element, lacks a list, has a row
// without one of its mandatory attributes or more than 512 rows in a list cannot be
// read: the tables stay empty and error says why.
ModbusLoad load_modbus_set_access(const std::filesystem::path& file, ModbusTables& tables);
ModbusLoad read_modbus_set_access(const pugi::xml_document& doc, ModbusTables& tables);

// Builds the document: the root, the version comment after it, Modbus_Read and
// Modbus_Write with one row per table row that is not empty (rules::modbus_row_content),
// in table order (disabled rows too; empty rows are skipped and the rows below move up),
// every attribute the cell text unchanged and Index_Topic the index of the row's topic.
void write_modbus_set_access(const ModbusTables& tables, pugi::xml_document& doc);
bool save_modbus_set_access(const ModbusTables& tables, const std::filesystem::path& file,
                            std::string* error = nullptr);

// ---- The OK check ----------------------------------------------------------------------

// The bits of the data memory a request touches, counted from position 0 bit 0: a
// register request two bytes a point from its Position, a status request (Coil Status,
// and for reads Input Status) one bit a point from bit `bit` of its Position. The check
// refuses a request whose last byte (lastBit / 8) lies beyond the Modbus data.
struct ModbusBits {
  std::int64_t firstBit = 0;
  std::int64_t lastBit = 0;
};
ModbusBits modbus_request_bits(std::int64_t position, std::int64_t points, std::int64_t bit,
                               bool status);

// True when the text is not a valid dotted address (four parts, each 0 .. 255).
bool Check_IP_Address(std::string_view text);

struct ModbusFailure {
  rules::MessageLine message;  // text 1838, the row, the check's text, the limit if any
  int table = 0;               // 0 read, 1 write
  int row = 0;                 // data row
  int column = 0;              // the cell at fault
  bool operator==(const ModbusFailure&) const = default;
};

// Checks every row of both tables, reads first, as the writer will save them: an empty
// row is passed by; a row holding data without its Slave IP Address fails (texts 3000,
// 3001) whether it is enabled or not; of the other rows the enabled ones are checked.
// The first failure, or nothing when all pass.
std::optional<ModbusFailure> Controllo_dati(const ModbusTables& tables);
// The same walk, listing the first failure of every checked row ("check all"); its first
// entry is what Controllo_dati answers.
std::vector<ModbusFailure> Controllo_dati_All(const ModbusTables& tables);
// Controllo_dati_All's failures in rows first .. last of one table (0: reads, 1: writes)
// alone, in the same order, for the rows an import has just written.
std::vector<ModbusFailure> check_modbus_table_rows(const ModbusTables& tables, int table, int first,
                                                   int last);
// The check of the rows a file holds (readRows and writeRows of them, as loaded into the
// tables): the same walk over exactly the rows the compiler reads, so an empty row that
// is enabled fails as missing its Slave IP Address (the compiler would take it).
std::vector<ModbusFailure> check_modbus_rows(const ModbusTables& tables, int readRows,
                                             int writeRows);

// tq520 check: the file loaded as the dialog does and its rows checked by
// check_modbus_rows.
struct ModbusFileCheck {
  bool readable = true;
  std::string error;
  std::optional<ModbusFailure> failure;   // what OK shows
  std::vector<ModbusFailure> failures;    // every checked row's first failure
};
ModbusFileCheck check_modbus_file(const std::filesystem::path& file);

}  // namespace tq520
