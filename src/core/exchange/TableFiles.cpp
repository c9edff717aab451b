/*
 * Turns a table file of any supported kind into CSV text for the import, and writes exports back
 * out. read_table_file picks CSV or spreadsheet by the zip signature or the extension. For a
 * spreadsheet it flattens the sheet's non-empty rows to CSV and records, per CSV line, the sheet
 * row and which cells were stored as numbers. After the import has produced its problems,
 * explain_numbers uses that record on the same TableText: it replaces the message of a bad
 * hexadecimal cell that looks like a spreadsheet number, and it renumbers problems by sheet row.
 * table_column_widths and write_table_file serve the export.
 */
#include "core/exchange/TableFiles.hpp"

#include <algorithm>
#include <map>

#include "core/text/Message.hpp"
#include "core/exchange/Spreadsheet.hpp"
#include "core/rules/LoRaWANColumns.hpp"
#include "core/rules/Modbus.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules {

namespace fs = std::filesystem;

namespace {

// Id of the text, looked up in the TextTable, that replaces a cell's own message when the cell is
// taken for a number the spreadsheet made.
constexpr int kStoredAsNumber = 3550;

// Only ASCII A to Z are lowered, by adding 32, and other bytes pass unchanged, so "Data.XLSX"
// gives ".xlsx".
std::string lower_extension(const fs::path& file) {
  std::string e = file.extension().string();
  std::transform(e.begin(), e.end(), e.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return e;
}

// The hexadecimal columns of a table's file and the digits each needs.
const std::map<std::string, std::size_t>& hex_columns(CsvTable table) {
  // These are function-local statics, so the returned reference stays valid after the call. Counts
  // are hex digits: 16 digits is 8 bytes and 32 digits is 16 bytes.
  static const std::map<std::string, std::size_t> devices = {
      {"DeviceEUI", 16},         {"JoinEUI", 16},        {"NetworkSessionKey", 32},
      {"ApplicationSessionKey", 32}, {"ApplicationKey", 32}, {"DeviceAddress", 8}};
  static const std::map<std::string, std::size_t> rules = {{"DeviceEUI", 16}};
  static const std::map<std::string, std::size_t> none;
  // Uplink and Downlink rule files carry only the DeviceEUI. Every other table gets the empty map,
  // so for it explain_numbers only renumbers problems.
  if (table == CsvTable::Devices) return devices;
  if (table == CsvTable::Uplink || table == CsvTable::Downlink) return rules;
  return none;
}

// An empty string does not count as all digits, so an empty mantissa half or an empty exponent
// makes exponent_form fail.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What a hexadecimal column can hold: nothing, or exactly its digits.
bool fits_hex_column(std::string_view s, std::size_t digits) {
  // An empty cell always fits, so it is never reported as a number. A 16-digit EUI column takes
  // "70B3D57ED0001234" but not its 14-digit form "B3D57ED0001234".
  return s.empty() || (s.size() == digits && std::all_of(s.begin(), s.end(), [](char c) {
                         return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
                       }));
}

// "1.02E+15", "7E15", "1,5e+3": how a spreadsheet writes a large number.
bool exponent_form(std::string_view s) {
  // e == 0 refuses a lone exponent such as "E15". For "1,5e+3", e is 3, the mantissa is "1,5" and
  // the exponent "+3" loses its sign to become "3"; both mantissa halves are digits, so the result
  // is true.
  const std::size_t e = s.find_first_of("eE");
  if (e == std::string_view::npos || e == 0) return false;
  std::string_view mantissa = s.substr(0, e), exponent = s.substr(e + 1);
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
  // A dot or a comma is the decimal mark. Both halves must be non-empty digits, so ".5E3" and
  // "1.E3" are refused.
  const std::size_t dot = mantissa.find_first_of(".,");
  if (dot != std::string_view::npos) {
    if (!all_digits(mantissa.substr(0, dot)) || !all_digits(mantissa.substr(dot + 1))) return false;
  } else if (!all_digits(mantissa)) {
    return false;
  }
  return all_digits(exponent);
}

// The column list the file's header is mapped against; its attribute names are the keys of
// hex_columns.
const std::vector<CsvColumn>& file_columns(CsvTable table) {
  return is_lorawan_table(table) ? lorawan_csv_columns(table) : modbus_csv_columns(table);
}

}  // namespace

std::optional<TableFileFormat> table_file_format(const fs::path& file) {
  const std::string e = lower_extension(file);
  if (e == ".csv" || e == ".txt") return TableFileFormat::Csv;
  if (e == ".xlsx") return TableFileFormat::Xlsx;
  if (e == ".ods") return TableFileFormat::Ods;
  return std::nullopt;
}

TableText read_table_file(const fs::path& file) {
  TableText out;
  std::string error;
  // The whole file is read before the path is chosen, because the choice can depend on its first
  // four bytes.
  std::optional<std::string> bytes = read_whole_file(file, &error);
  if (!bytes) {
    out.error = error;
    return out;
  }
  const std::optional<TableFileFormat> format = table_file_format(file);
  // A zip archive is a spreadsheet whatever its name says; a CSV file never starts so.
  const bool zip = bytes->size() >= 4 && bytes->compare(0, 4, "PK\x03\x04") == 0;
  // A file that is neither a zip nor named .xlsx or .ods goes to the import as raw bytes, with
  // spreadsheet false and empty sheetRow and numbers. A file named .xlsx that is not a zip still
  // goes to read_spreadsheet.
  if (!zip && format != TableFileFormat::Xlsx && format != TableFileFormat::Ods) {
    out.csv = std::move(*bytes);
    return out;
  }
  out.spreadsheet = true;
  // read_spreadsheet takes the path, not the bytes read above.
  const SheetRows sheet = read_spreadsheet(file);
  if (!sheet.ok()) {
    out.error = path_utf8(file) + ": " + sheet.error;
    return out;
  }
  // Empty rows are left out: the import skips them anyway, and the sheet's row numbers
  // name the others.
  TextRows rows;
  std::vector<int> sheetRows;
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    if (sheet.rows[r].empty()) continue;
    std::vector<std::string> fields;
    for (const SheetCell& c : sheet.rows[r]) fields.push_back(c.text);
    rows.push_back(std::move(fields));
    // Sheet rows are 1-based, from index r + 1. If a sheet's rows 1, 2 and 4 hold data and row 3
    // is empty, sheetRows becomes {1, 2, 4}.
    sheetRows.push_back(static_cast<int>(r) + 1);
  }
  // The rows are written to CSV and parsed back, so each record's line is the number the CSV parse
  // assigns, not a count of rows.
  out.csv = write_csv(rows);
  const CsvDocument doc = parse_csv(out.csv);
  // Records and sheet rows are paired by index, one record per written row; the loop stops at the
  // shorter of the two.
  for (std::size_t k = 0; k < doc.records.size() && k < sheetRows.size(); ++k) {
    const int line = doc.records[k].line;
    // sheetRow is indexed by CSV line and grown on demand. Lines with no sheet row stay 0, and
    // explain_numbers leaves such lines unchanged.
    if (out.sheetRow.size() <= static_cast<std::size_t>(line)) out.sheetRow.resize(line + 1, 0);
    out.sheetRow[static_cast<std::size_t>(line)] = sheetRows[k];
    // sheetRows[k] - 1 undoes the 1-based numbering to reach the row's cells. Cell position f is
    // the field index, because each cell was written as one field.
    const std::vector<SheetCell>& cells = sheet.rows[static_cast<std::size_t>(sheetRows[k] - 1)];
    for (std::size_t f = 0; f < cells.size(); ++f)
      if (cells[f].number) out.numbers.insert({line, static_cast<int>(f)});
  }
  return out;
}

// Uses the same CSV text the import parsed, so the record lines here match the lines in
// result.problems.
void explain_numbers(const TableText& text, CsvTable table, ImportResult& result,
                     const TextTable& texts) {
  const auto& hex = hex_columns(table);
  const CsvDocument doc = parse_csv(text.csv);
  // Skipped when the table has no hex columns or the CSV has no records; the sheet-row renumbering
  // below runs in either case.
  if (!hex.empty() && !doc.records.empty()) {
    const std::vector<CsvColumn>& columns = file_columns(table);
    // The first record is the header. fieldColumn maps each CSV field to an index into columns,
    // and is negative for a field no column matched.
    const HeaderMap map = map_header(doc.records.front(), columns, texts);
    for (std::size_t k = 1; k < doc.records.size(); ++k) {
      const TextRecord& record = doc.records[k];
      for (std::size_t f = 0; f < record.fields.size() && f < map.fieldColumn.size(); ++f) {
        if (map.fieldColumn[f] < 0) continue;
        const std::string& attribute = columns[static_cast<std::size_t>(map.fieldColumn[f])].attribute;
        const auto digits = hex.find(attribute);
        if (digits == hex.end()) continue;
        // Only a value its column cannot hold is looked at: a valid one (an address such
        // as 270200E0 reads as a number too) is never refused for it. The row's checks
        // may have stopped at another column before this one.
        const std::string_view value = trim_view(record.fields[f]);
        if (fits_hex_column(value, digits->second)) continue;
        auto& p = result.problems;
        // Matches only problems of this cell (same line and attribute), so the row's messages for
        // other cells survive the erase.
        const auto own = [&](const ImportProblem& q) {
          return q.line == record.line && q.column == attribute;
        };
        // One of three signs is enough. The sheet stored the cell as a number; or it is all
        // decimal digits of the wrong length, as when 0012345678901234 in a 16-digit column comes
        // back as 12345678901234 (14 digits); or it is in exponent form. A wrong value with a
        // letter, such as 12G4, matches none of these and keeps its own message.
        const bool number = text.numbers.count({record.line, static_cast<int>(f)}) > 0 ||
                            (all_digits(value) && value.size() != digits->second) ||
                            exponent_form(value);
        if (!number) continue;
        // The number explains the cell's fault better than its own message.
        p.erase(std::remove_if(p.begin(), p.end(), own), p.end());
        // Pushed even when no problem of the cell was erased, so the cell is reported either way.
        p.push_back({record.line, attribute, texts.text(kStoredAsNumber)});
      }
    }
    // The new problems sit at the end. A stable sort by line moves them among the others and keeps
    // each line's earlier order.
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  }
  if (text.spreadsheet)
    for (ImportProblem& p : result.problems)
      if (p.line > 0 && static_cast<std::size_t>(p.line) < text.sheetRow.size() &&
          text.sheetRow[static_cast<std::size_t>(p.line)] > 0)
        p.line = text.sheetRow[static_cast<std::size_t>(p.line)];
}

std::string table_sheet_name(CsvTable table) { return csv_table_name(table); }

// Widths follow the file's column order. For a LoRaWAN table, definition 0 is skipped. A rule file
// is led by the width of device column 2.
std::vector<int> table_column_widths(CsvTable table) {
  std::vector<int> widths;
  if (is_lorawan_table(table)) {
    const auto& device = lorawan_device_columns();
    const auto& defs = table == CsvTable::Devices ? device
                       : table == CsvTable::Uplink ? lorawan_uplink_columns()
                                                   : lorawan_downlink_columns();
    // A rule file starts with the DeviceEUI column of the device table.
    if (table != CsvTable::Devices) widths.push_back(device[2].width);
    for (std::size_t c = 1; c < defs.size(); ++c) widths.push_back(defs[c].width);
  } else {
    // A default ModbusTables, built once, is used only for its column definitions. These columns
    // are 1-based, and the read table's Topic column is left out of the widths.
    static const ModbusTables shapes;
    const Table& t = table == CsvTable::ModbusRead ? shapes.read : shapes.write;
    for (int c = 1; c <= t.columns(); ++c)
      if (!(table == CsvTable::ModbusRead && c == modbus_read::Topic)) widths.push_back(t.def(c).width);
  }
  // Padded with 64 or cut, so there is exactly one width per file column whatever the definitions
  // hold.
  widths.resize(file_columns(table).size(), 64);
  return widths;
}

bool write_table_file(const fs::path& file, const TextRows& rows, CsvTable table, std::string* error) {
  // Only an .xlsx name gives a spreadsheet. An .ods, .csv or unknown name is written as
  // comma-separated CSV through write_file_atomic.
  if (table_file_format(file) == TableFileFormat::Xlsx)
    return write_xlsx(file, rows, table_sheet_name(table), table_column_widths(table), error);
  return write_file_atomic(file, write_csv(rows, ',', true), error);
}

}  // namespace tq520::rules
