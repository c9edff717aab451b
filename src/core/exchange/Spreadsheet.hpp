#pragma once
// Spreadsheet files of the tables: .xlsx written with libxlsxwriter, .xlsx and .ods read
// with liborcus. Only the first sheet counts, and only the texts of its cells: a number
// is read as the text a person sees in it, and remembered as a number, because a number
// in a column of hexadecimal keys has lost what was typed (leading zeros, the digits
// past the fifteenth).
#include <filesystem>
#include <string>
#include <vector>

#include "core/exchange/Delimited.hpp"

namespace tq520::rules {

struct SheetCell {
  std::string text;
  bool number = false;  // the file stores a number, not a text
  bool operator==(const SheetCell&) const = default;
};

struct SheetRows {
  std::string error;  // why the file cannot be read; empty when it was
  std::vector<std::vector<SheetCell>> rows;  // from the sheet's first row, empty rows kept
  bool ok() const { return error.empty(); }
};

// Whether this build reads (liborcus) and writes (libxlsxwriter) spreadsheet files: a
// cross build may lack either.
bool spreadsheet_reading_available();
bool spreadsheet_writing_available();

// The first sheet of an .xlsx or .ods file (told apart by their contents). Integers are
// written without a decimal part; numbers of more than fifteen digits and fractions as a
// spreadsheet shows them in its general format (1.02E+15, 0.5); true/false as "true"
// and "false"; a formula by its stored result.
SheetRows read_spreadsheet(const std::filesystem::path& file);

// The text a spreadsheet's general format shows for a number.
std::string number_text(double value);

// Writes rows (the header first) as an .xlsx file of one sheet named sheetName: every
// cell a text cell formatted as text, the header bold and frozen, the columns as wide as
// widths (pixels) says. The file is replaced as a whole or not at all.
bool write_xlsx(const std::filesystem::path& file, const TextRows& rows, const std::string& sheetName,
                const std::vector<int>& widths, std::string* error);

}  // namespace tq520::rules
