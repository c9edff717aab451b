#pragma once
// Table files of any kind for the import and export: CSV as it is, and the first sheet of
// an .xlsx or .ods file taken as the CSV it would be. Spreadsheets store what looks like
// a number as a number, which loses a key's leading zeros and the digits of an EUI past
// the fifteenth; such cells in the hexadecimal columns are reported as what they are.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/exchange/TableCsv.hpp"

namespace tq520 {
class TextTable;
}

namespace tq520::rules {

enum class TableFileFormat { Csv, Xlsx, Ods };
// By the file's extension, any case: .csv and .txt, .xlsx, .ods; nothing for others.
std::optional<TableFileFormat> table_file_format(const std::filesystem::path& file);

// A table file as CSV text for the CSV import.
struct TableText {
  std::string error;  // why the file cannot be read
  std::string csv;
  bool spreadsheet = false;
  // A spreadsheet's rows: the sheet row (1-based) of each CSV line, and the cells, by
  // CSV line and field, that the sheet stores as numbers.
  std::vector<int> sheetRow;
  std::set<std::pair<int, int>> numbers;
  bool ok() const { return error.empty(); }
};
// Reads a CSV file as it is, an .xlsx or .ods file (by its extension or its contents)
// as its first sheet.
TableText read_table_file(const std::filesystem::path& file);

// After an import of text.csv into table: a cell of a hexadecimal column (the EUIs, the
// keys, the device address) that fails its column's check and that the sheet stores as a
// number, or a CSV field there made of decimal digits of another length than the column
// needs or written as 1.02E+15, is reported as a number the spreadsheet made (text 3550)
// instead of by its own message; a valid value is never reported. A spreadsheet's
// problems are numbered by sheet rows.
void explain_numbers(const TableText& text, CsvTable table, ImportResult& result,
                     const TextTable& texts);

// The sheet name, the column widths (pixels, from the editors' columns) of a table's
// file; the rows are those the CSV export gives.
std::string table_sheet_name(CsvTable table);
std::vector<int> table_column_widths(CsvTable table);

// Writes rows as the file's format says (.xlsx, else CSV with a byte-order mark).
bool write_table_file(const std::filesystem::path& file, const TextRows& rows, CsvTable table,
                      std::string* error);

}  // namespace tq520::rules
