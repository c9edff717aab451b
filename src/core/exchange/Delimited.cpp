#include "core/exchange/Delimited.hpp"

#include <algorithm>

#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The texts of the problems of a malformed file.
constexpr int kNotUtf8 = 3081;
constexpr int kUnclosedQuote = 3082;
constexpr int kTextAfterQuote = 3083;

CsvProblem problem(int line, int text) { return {line, std::string(english_text(text)), text}; }

bool needs_quotes(std::string_view field, std::string_view quoted_chars) {
  return field.find_first_of(quoted_chars) != std::string_view::npos;
}

void append_quoted(std::string& out, std::string_view field) {
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// One reader for both forms. Strict mode (CSV) reports malformed quoting; lenient mode
// (clipboard) keeps whatever it finds.
struct Reader {
  std::string_view text;
  char delimiter;
  bool strict;
  std::size_t pos = 0;
  int line = 1;
  std::vector<CsvProblem>* problems = nullptr;

  bool at_end() const { return pos >= text.size(); }

  // Consumes a line break at pos (CRLF, LF or CR); true when there was one.
  bool take_line_break() {
    if (at_end()) return false;
    if (text[pos] == '\r') {
      ++pos;
      if (!at_end() && text[pos] == '\n') ++pos;
      ++line;
      return true;
    }
    if (text[pos] == '\n') {
      ++pos;
      ++line;
      return true;
    }
    return false;
  }

  bool at_field_end() const {
    return at_end() || text[pos] == delimiter || text[pos] == '\n' || text[pos] == '\r';
  }

  // Appends the text from pos up to the field's end (a delimiter, a line break or the
  // end of the text) to field, in one piece.
  void take_rest_of_field(std::string& field) {
    const char ends[] = {delimiter, '\n', '\r'};
    const std::size_t end = std::min(text.find_first_of(std::string_view(ends, 3), pos), text.size());
    field.append(text, pos, end - pos);
    pos = end;
  }

  std::string read_field() {
    std::string field;
    if (at_end() || text[pos] != '"') {
      take_rest_of_field(field);
      return field;
    }
    const int openLine = line;
    ++pos;  // opening quote
    for (;;) {
      // The text up to the next quote, in one piece, counting the line breaks in it.
      const std::size_t quote = std::min(text.find('"', pos), text.size());
      for (std::size_t i = pos; i < quote; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))) ++line;
      field.append(text, pos, quote - pos);
      pos = quote;
      if (at_end()) {
        if (strict && problems)
          problems->push_back(problem(openLine, kUnclosedQuote));
        return field;
      }
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        field += '"';
        pos += 2;
        continue;
      }
      ++pos;  // closing quote
      break;
    }
    if (!at_field_end()) {
      if (strict && problems)
        problems->push_back(problem(line, kTextAfterQuote));
      take_rest_of_field(field);
    }
    return field;
  }

  // Reads one record; call only while !at_end().
  TextRecord read_record() {
    TextRecord record;
    record.line = line;
    for (;;) {
      record.fields.push_back(read_field());
      if (!at_end() && text[pos] == delimiter) {
        ++pos;
        continue;
      }
      take_line_break();
      return record;
    }
  }
};

// The delimiter of a CSV text from its first line, outside quoted fields. A quote opens
// a quoted field only at the start of a field, as the reader takes it; a quote inside a
// field is an ordinary character and leaves the delimiters after it counted.
char detect_delimiter(std::string_view text) {
  std::size_t commas = 0, semicolons = 0;
  bool fieldStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (fieldStart && c == '"') {
      for (++i; i < text.size(); ++i) {  // to the closing quote; "" stays inside
        if (text[i] != '"') continue;
        if (i + 1 < text.size() && text[i + 1] == '"') {
          ++i;
          continue;
        }
        break;
      }
      fieldStart = false;
      continue;
    }
    if (c == '\n' || c == '\r') break;
    fieldStart = c == ',' || c == ';';
    if (c == ',') ++commas;
    if (c == ';') ++semicolons;
  }
  return semicolons > commas ? ';' : ',';
}

}  // namespace

TextRows parse_clipboard_text(std::string_view text) {
  TextRows rows;
  Reader reader{text, '\t', false};
  while (!reader.at_end()) rows.push_back(reader.read_record().fields);
  return rows;
}

std::string clipboard_text(const TextRows& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += '\t';
      if (needs_quotes(row[i], "\t\r\n\""))
        append_quoted(out, row[i]);
      else
        out += row[i];
    }
    out += '\n';
  }
  return out;
}

namespace {

CsvDocument read_csv(std::string_view bytes, bool headOnly) {
  CsvDocument doc;
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());

  std::size_t bad = 0;
  if (!is_utf8(bytes, &bad)) {
    const int line = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + bad, '\n'));
    doc.problems.push_back(problem(line, kNotUtf8));
    return doc;
  }

  int firstLine = 1;
  // A spreadsheet's "sep=;" line names the delimiter and is not a record.
  std::string_view head = bytes.substr(0, bytes.find_first_of("\r\n"));
  if (head.size() == 5 && equals_ignore_case_ascii(head.substr(0, 4), "sep=") &&
      (head[4] == ',' || head[4] == ';')) {
    doc.delimiter = head[4];
    bytes.remove_prefix(head.size());
    if (bytes.substr(0, 2) == "\r\n") bytes.remove_prefix(2);
    else if (!bytes.empty()) bytes.remove_prefix(1);
    firstLine = 2;
  } else {
    doc.delimiter = detect_delimiter(bytes);
  }

  Reader reader{bytes, doc.delimiter, true};
  reader.line = firstLine;
  reader.problems = &doc.problems;
  while (!reader.at_end()) {
    doc.records.push_back(reader.read_record());
    if (headOnly && !blank_record(doc.records.back())) break;
  }
  return doc;
}

}  // namespace

bool blank_record(const TextRecord& record) {
  return std::all_of(record.fields.begin(), record.fields.end(),
                     [](const std::string& f) { return trim_view(f).empty(); });
}

CsvDocument parse_csv(std::string_view bytes) { return read_csv(bytes, false); }

CsvDocument parse_csv_head(std::string_view bytes) { return read_csv(bytes, true); }

std::string write_csv(const TextRows& rows, char delimiter, bool bom) {
  std::string out;
  if (bom) out += kBom;
  // A first row of fewer than two fields shows no delimiter, and a reader takes a comma:
  // a semicolon file then names its delimiter in a leading "sep=;" line, which readers
  // (this one and spreadsheets) take for the delimiter and not for a record.
  if (delimiter != ',' && !rows.empty() && rows.front().size() < 2) {
    out += "sep=";
    out += delimiter;
    out += "\r\n";
  }
  // Both candidate delimiters are quoted, whichever is used, so that the first line
  // always shows a reader the one that was used and the file reads back as written.
  const std::string quoted_chars = "\"\r\n,;";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += delimiter;
      const std::string& f = row[i];
      const bool edgeBlank = !f.empty() && (is_blank(f.front()) || is_blank(f.back()));
      // A reader takes a byte-order mark at the start of the file for the encoding's:
      // the first field keeps its own one only inside quotes.
      const bool leadingBom = r == 0 && i == 0 && f.starts_with(kBom);
      if (edgeBlank || leadingBom || needs_quotes(f, quoted_chars))
        append_quoted(out, f);
      else
        out += f;
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace tq520::rules
