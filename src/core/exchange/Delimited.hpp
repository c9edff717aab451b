#pragma once
// Text forms of a block of table cells: the tab-separated text spreadsheets put on the
// clipboard, and CSV files (RFC 4180) for import and export.
//
// Both are rows of fields; a field in double quotes may hold the separator, line breaks
// and doubled quotes (""). Records keep the line of the text they start on, so an
// import can name the line of every problem.
#include <string>
#include <string_view>
#include <vector>

#include "core/util/TextUtil.hpp"

namespace tq520::rules {

using TextRows = std::vector<std::vector<std::string>>;

// ---- Spreadsheet clipboard text ------------------------------------------------------

// Reads clipboard text leniently, the way spreadsheets read what they paste: fields
// separated by tabs, rows by CRLF, LF or CR; a field that starts with a quote runs to
// its closing quote (text after it is kept as it stands); a quote inside an unquoted
// field is an ordinary character; an unclosed quote takes the rest of the text. A line
// break at the very end ends the last row instead of starting another. Rows keep their
// own lengths (a ragged block stays ragged). Empty text gives no rows.
TextRows parse_clipboard_text(std::string_view text);

// Writes rows as spreadsheets copy them: fields joined by tabs, every row ending with a
// line feed; a field holding a tab, a line break or a quote is quoted with its quotes
// doubled, so parse_clipboard_text gives the same rows back.
std::string clipboard_text(const TextRows& rows);

// ---- CSV -----------------------------------------------------------------------------

struct TextRecord {
  int line = 0;  // 1-based line of the text on which the record starts
  std::vector<std::string> fields;
  bool operator==(const TextRecord&) const = default;
};

// Whether every field of the record is empty or blanks only: a line that holds no data.
bool blank_record(const TextRecord& record);

struct CsvProblem {
  int line = 0;
  std::string message;  // in English
  int text = -1;        // the message's index in the text table
  bool operator==(const CsvProblem&) const = default;
};

struct CsvDocument {
  char delimiter = ',';
  std::vector<TextRecord> records;    // the header row included, as the first record
  std::vector<CsvProblem> problems;   // malformed text; empty for a sound file
  bool ok() const { return problems.empty(); }
};

// Reads a CSV file's bytes: UTF-8 with or without a byte-order mark; the delimiter is a
// comma or a semicolon, taken from a leading "sep=;" line when there is one, otherwise
// from the first line (whichever of the two occurs more often outside quotes; a comma
// when neither does). Records end at CRLF, LF or CR outside quotes. A quote that is
// never closed, text between a closing quote and the next delimiter, and bytes that are
// not UTF-8 are problems with their line; the fields read so far are kept.
CsvDocument parse_csv(std::string_view bytes);
// The same reading up to the first record that holds more than blanks: what a file's
// header row is, without reading the rows after it.
CsvDocument parse_csv_head(std::string_view bytes);

// Writes rows as RFC 4180 CSV: CRLF after every record, a field quoted (quotes doubled)
// when it holds the delimiter, a quote, a line break, or blanks at either end;
// with bom, a UTF-8 byte-order mark first so spreadsheets read the text as UTF-8.
// A semicolon file whose first row has fewer than two fields starts with a "sep=;"
// line, so that parse_csv finds the delimiter and reads the rows back as written.
std::string write_csv(const TextRows& rows, char delimiter = ',', bool bom = false);

using tq520::is_utf8;

}  // namespace tq520::rules
