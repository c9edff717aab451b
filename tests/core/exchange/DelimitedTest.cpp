/*
 * Tests two kinds of delimited text. parse_clipboard_text and clipboard_text handle tab-separated
 * spreadsheet text; parse_csv, parse_csv_head and write_csv handle CSV files, including delimiter
 * detection, a byte-order mark, a "sep=" line, the line each record starts on, and problems
 * reported with their line. Every reader is tested on its own cases and on the writer's output, so
 * writing then reading must give back the same rows. The two helpers in the anonymous namespace
 * reduce a CsvDocument to its fields or to its starting lines for comparison.
 */
#include <gtest/gtest.h>

#include "core/exchange/Delimited.hpp"

using namespace tq520::rules;

TEST(ClipboardText, ParsesSpreadsheetText) {
  // A line break ends a row rather than starting one. So "" gives no rows, "\n" gives one row with
  // one empty cell, and a final break adds no row. Rows of different lengths are kept as they are.
  struct Case {
    const char* name;
    std::string text;
    TextRows rows;
  } cases[] = {
      {"empty text", "", {}},
      {"one cell, no line break", "abc", {{"abc"}}},
      {"one empty cell", "\n", {{""}}},
      {"trailing LF ends the last row", "a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},
      {"CRLF rows", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
      {"CR rows", "a\rb\r", {{"a"}, {"b"}}},
      {"no trailing break", "a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
      {"empty cells kept", "\tb\t\n", {{"", "b", ""}}},
      {"empty row inside the block", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"ragged rows stay ragged", "a\tb\tc\nd\n", {{"a", "b", "c"}, {"d"}}},
      {"quoted tab", "\"a\tb\"\tc\n", {{"a\tb", "c"}}},
      {"quoted LF", "\"line1\nline2\"\tx\n", {{"line1\nline2", "x"}}},
      {"quoted CRLF", "\"l1\r\nl2\"\r\n", {{"l1\r\nl2"}}},
      {"doubled quotes", "\"say \"\"hi\"\"\"\n", {{"say \"hi\""}}},
      {"quote inside an unquoted cell", "5\" pipe\tx\n", {{"5\" pipe", "x"}}},
      {"text after a closing quote kept", "\"a\"b\tc\n", {{"ab", "c"}}},
      {"unclosed quote takes the rest", "\"a\tb\nc", {{"a\tb\nc"}}},
      {"blanks kept", " a \t b\n", {{" a ", " b"}}},
  };
  // The case name goes into the failure message.
  for (const auto& c : cases) EXPECT_EQ(parse_clipboard_text(c.text), c.rows) << c.name;
}

// Each cell holds something the writer must protect: a tab, a line break, quotes, CR LF, or blanks
// at both ends.
TEST(ClipboardText, WritesWhatItReadsBack) {
  const TextRows rows{{"plain", "", "with\ttab"},
                      {"two\nlines", "\"quoted\"", " blank "},
                      {"crlf\r\nin", "x", "5\" pipe"}};
  const std::string text = clipboard_text(rows);
  // The first 18 bytes are the first row: "plain", an empty cell, the tab-holding cell in quotes,
  // then LF. The plain and empty cells are not quoted.
  EXPECT_EQ(text.substr(0, 18), "plain\t\t\"with\ttab\"\n");
  EXPECT_EQ(parse_clipboard_text(text), rows);
  // A single empty cell is written as one line break, which the reader takes back as one row with
  // one empty cell.
  EXPECT_EQ(clipboard_text({{""}}), "\n");
  EXPECT_EQ(parse_clipboard_text(clipboard_text({{""}})), (TextRows{{""}}));
}

namespace {
// Drops the line numbers, so the fields can be compared with a TextRows.
std::vector<std::vector<std::string>> fields_of(const CsvDocument& doc) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : doc.records) out.push_back(r.fields);
  return out;
}
// Gives the line of the file on which each record starts, one per record.
std::vector<int> lines_of(const CsvDocument& doc) {
  std::vector<int> out;
  for (const auto& r : doc.records) out.push_back(r.line);
  return out;
}
}  // namespace

TEST(Csv, DetectsDelimiterAndAcceptsBom) {
  struct Case {
    const char* name;
    std::string bytes;
    // The delimiter is what detection chose on the first line. Commas inside quotes do not count
    // toward it, and a "sep=" line decides it outright without becoming a record.
    char delimiter;
    TextRows rows;
  } cases[] = {
      {"commas", "a,b\n1,2\n", ',', {{"a", "b"}, {"1", "2"}}},
      {"semicolons with decimal commas", "a;b\n1,5;2\n", ';', {{"a", "b"}, {"1,5", "2"}}},
      {"semicolon header with a comma in quotes", "\"x,y\";b;c\n1;2;3\n", ';',
       {{"x,y", "b", "c"}, {"1", "2", "3"}}},
      {"one column", "a\n1\n", ',', {{"a"}, {"1"}}},
      {"BOM", "\xEF\xBB\xBF" "a;b\r\n1;2\r\n", ';', {{"a", "b"}, {"1", "2"}}},
      {"sep= line", "sep=;\r\na,b;c\r\n", ';', {{"a,b", "c"}}},
      {"no final line break", "a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}},
      // A quote inside a field is text, in detection as in reading.
      {"quote inside a field of the first line", "a\"b,c;d;e\n1,2\n", ';',
       {{"a\"b,c", "d", "e"}, {"1,2"}}},
  };
  for (const auto& c : cases) {
    const CsvDocument doc = parse_csv(c.bytes);
    EXPECT_TRUE(doc.ok()) << c.name;
    EXPECT_EQ(doc.delimiter, c.delimiter) << c.name;
    EXPECT_EQ(fields_of(doc), c.rows) << c.name;
  }
}

TEST(Csv, KeepsTheLineEachRecordStartsOn) {
  const CsvDocument doc = parse_csv("sep=,\nh1,h2\n\"multi\nline\",x\r\n\nlast,y\n");
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(fields_of(doc), (TextRows{{"h1", "h2"}, {"multi\nline", "x"}, {""}, {"last", "y"}}));
  EXPECT_EQ(lines_of(doc), (std::vector<int>{2, 3, 5, 6}));

  // Line breaks of every kind inside quotes, beside doubled quotes, count once each.
  const CsvDocument quoted = parse_csv("\"a\r\nb\rc\nd\"\"e\"\"\",\"\"\"\"\nnext\n");
  ASSERT_TRUE(quoted.ok());
  EXPECT_EQ(fields_of(quoted), (TextRows{{"a\r\nb\rc\nd\"e\"", "\""}, {"next"}}));
  EXPECT_EQ(lines_of(quoted), (std::vector<int>{1, 5}));
}

TEST(Csv, TheHeadEndsAtTheFirstRecordThatHoldsText) {
  // What comes after the header is not read, however malformed.
  const CsvDocument head = parse_csv_head("\n , \nh1,h2\n\"open\n");
  ASSERT_TRUE(head.ok());
  EXPECT_EQ(fields_of(head), (TextRows{{""}, {" ", " "}, {"h1", "h2"}}));
  EXPECT_EQ(lines_of(head), (std::vector<int>{1, 2, 3}));
  // Bytes that are not UTF-8 anywhere still make the file unreadable.
  EXPECT_FALSE(parse_csv_head("h1,h2\nM\xFCller,2\n").ok());
}

TEST(Csv, ReportsMalformedTextWithItsLine) {
  // Each case expects exactly one problem: the line of the record it is found in, the message, and
  // a number.
  struct Case {
    const char* name;
    std::string bytes;
    CsvProblem problem;
  } cases[] = {
      {"unclosed quote", "a,b\n1,\"open\n2,3\n", {2, "a quoted field is not closed", 3082}},
      {"text after the closing quote", "a,b\n\"x\"y,2\n", {2, "text after the closing quote of a field", 3083}},
      {"Latin-1 bytes", "a,b\nM\xFCller,2\n",
       {2, "the file is not UTF-8 text; save it from the spreadsheet as CSV UTF-8", 3081}},
      {"truncated UTF-8", "a\xC3", {1, "the file is not UTF-8 text; save it from the spreadsheet as CSV UTF-8", 3081}},
      {"overlong UTF-8", "\xC0\xAF", {1, "the file is not UTF-8 text; save it from the spreadsheet as CSV UTF-8", 3081}},
  };
  for (const auto& c : cases) {
    const CsvDocument doc = parse_csv(c.bytes);
    ASSERT_EQ(doc.problems.size(), 1u) << c.name;
    EXPECT_EQ(doc.problems[0], c.problem) << c.name;
  }
  // Well-formed multi-byte UTF-8 of several lengths is accepted.
  EXPECT_TRUE(parse_csv("n\nM\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x93\xA1\n").ok());
}

TEST(Csv, WritesRfc4180AndReadsItBack) {
  const TextRows rows{{"DeviceEUI", "Mnemonic"},
                      {"0011", "a,b"},
                      {"", "say \"hi\""},
                      {" padded ", "two\nlines"},
                      {"x;y", "M\xC3\xBCller"}};
  // The default delimiter is a comma and the default line end is CR LF. A field holding the
  // delimiter, a quote, a line break or blanks at its ends is written in quotes.
  const std::string csv = write_csv(rows);
  // 26 bytes: the 20-byte header line with its CR LF, then "0011," and the opening quote of "a,b".
  EXPECT_EQ(csv.substr(0, 26), "DeviceEUI,Mnemonic\r\n0011,\"");
  EXPECT_NE(csv.find("\" padded \""), std::string::npos);
  // The other delimiter is quoted too, so that detection on the first line always finds
  // the one that was used.
  EXPECT_NE(csv.find("\r\n\"x;y\","), std::string::npos);
  CsvDocument back = parse_csv(csv);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.delimiter, ',');
  EXPECT_EQ(fields_of(back), rows);

  // The third argument puts a byte-order mark before the text.
  const std::string semi = write_csv(rows, ';', true);
  EXPECT_EQ(semi.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(semi.find("\"x;y\""), std::string::npos);
  back = parse_csv(semi);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.delimiter, ';');
  EXPECT_EQ(fields_of(back), rows);

  // A first field that itself starts with a byte-order mark, with and without the
  // file's own mark.
  const TextRows marked{{"\xEF\xBB\xBF" "EUI", "x"}};
  for (bool bom : {false, true}) {
    back = parse_csv(write_csv(marked, ',', bom));
    EXPECT_EQ(fields_of(back), marked) << bom;
  }

  // Commas outnumbering the semicolons in a semicolon file's first line.
  const TextRows commas{{"a,b,c", "d"}, {"1", "2"}};
  // The commas sit inside the quoted first field, so the single unquoted semicolon decides the
  // detection.
  back = parse_csv(write_csv(commas, ';'));
  EXPECT_EQ(back.delimiter, ';');
  EXPECT_EQ(fields_of(back), commas);

  // A semicolon file whose first row shows no delimiter names it in a "sep=;" line;
  // a comma file needs none, and neither does a first row of two fields.
  const TextRows lone{{",\""}, {"Y", "70B3", ""}};
  for (bool bom : {false, true}) {
    const std::string text = write_csv(lone, ';', bom);
    // The first row is one quoted field holding no semicolon, so the file starts with "sep=;"
    // after the optional three-byte mark.
    EXPECT_EQ(text.substr(bom ? 3 : 0, 7), "sep=;\r\n") << bom;
    back = parse_csv(text);
    EXPECT_TRUE(back.ok()) << bom;
    EXPECT_EQ(back.delimiter, ';') << bom;
    EXPECT_EQ(fields_of(back), lone) << bom;
  }
  // With commas the first line is just the quoted field. Detection on a line without a delimiter
  // gives a comma, as the one-column case shows.
  EXPECT_EQ(write_csv(lone, ',').substr(0, 7), "\",\"\"\"\r\n");
  EXPECT_EQ(write_csv(commas, ';').find("sep="), std::string::npos);
}
