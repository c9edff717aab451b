/*
 * Tests the text helpers: integer reading with parse_int64 and parse_int32, trim, format_message
 * with its %d placeholders, and escape_text for its three escaping targets. Most tests are tables
 * whose rows print their input on failure, so a failing row can be told apart from the others.
 */
#include <gtest/gtest.h>

#include "core/text/Message.hpp"
#include "core/util/TextUtil.hpp"

using namespace tq520;

// Only an optional sign and decimal digits, with blanks around them, are taken; inner blanks, a
// hex prefix and trailing letters give no value. Both ends of the int64 range are read, while one
// past the top and a twenty-digit number are refused. Leading zeros do not count as size, so the
// 23-character "000…042" reads as 42.
TEST(ParseInt, AcceptsTrimmedSignedDigitsOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},        {" 42\t", 42},  {"+7", 7},       {"-1", -1},     {"", std::nullopt},
      {"  ", std::nullopt}, {"+", std::nullopt}, {"1 2", std::nullopt}, {"0x10", std::nullopt},
      {"12a", std::nullopt}, {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      // Either side of eighteen digits, where the reading stops checking each digit.
      {"999999999999999999", 999999999999999999}, {"-999999999999999999", -999999999999999999},
      {"1000000000000000000", 1000000000000000000}, {"00000000000000000000042", 42},
      {"12345678901234567x", std::nullopt}, {"-0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_int64(c.text), c.value) << '"' << c.text << '"';
}

// The 32-bit reader takes both ends of its range and refuses 2147483648, one past the top.
TEST(ParseInt, Int32RejectsValuesBeyond32Bits) {
  EXPECT_EQ(parse_int32("2147483647"), 2147483647);
  EXPECT_EQ(parse_int32("-2147483648"), INT32_MIN);
  EXPECT_EQ(parse_int32("2147483648"), std::nullopt);
}

// Control bytes such as \x01 are trimmed like blanks, and a text of blanks only becomes empty.
TEST(Trim, RemovesControlCharactersAndSpaces) {
  EXPECT_EQ(trim("\r\n\t a b \x01"), "a b");
  EXPECT_EQ(trim("   "), "");
}

TEST(FormatMessage, FillsPlaceholdersInOrder) {
  EXPECT_EQ(format_message("Error Device %d, Rule %d!!", {3, 12}), "Error Device 3, Rule 12!!");
  // With no arguments the placeholder stays as written.
  EXPECT_EQ(format_message("no args %d", {}), "no args %d");
}

TEST(EscapeText, EachDestinationEscapesWhatCannotStandThere) {
  struct Case {
    std::string text;
    Escaping how;
    std::string expected;
  } cases[] = {
      {"a\"b\\c", Escaping::JsonString, "a\\\"b\\\\c"},
      {"\n\r\t\b\f", Escaping::JsonString, "\\n\\r\\t\\b\\f"},
      {std::string("\x01\x1f\x7f\xc3\xa9", 5), Escaping::JsonString, "\\u0001\\u001f\x7f\xc3\xa9"},
      {std::string("\x01\x7f", 2), Escaping::JsonStringForTerminal, "\\u0001\\u007f"},
      {"say \"x\"\\", Escaping::JsonStringForTerminal, "say \\\"x\\\"\\\\"},
      {"bad \"a\nb\"", Escaping::OneLine, "bad \"a\\nb\""},
      {std::string("\r\t\x01\x1b\x7f", 5), Escaping::OneLine, "\\r\t\\x01\\x1B\x7f"},
      {"", Escaping::OneLine, ""},
      // Texts that need no escape where they go come back whole.
      {"tab\there \"q\" \\ \x7f", Escaping::OneLine, "tab\there \"q\" \\ \x7f"},
      {"plain \x7f\xc3\xa9", Escaping::JsonString, "plain \x7f\xc3\xa9"},
      {"Error Device 1!! Join EUI", Escaping::JsonStringForTerminal, "Error Device 1!! Join EUI"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(escape_text(c.text, c.how), c.expected) << static_cast<int>(c.how) << ": " << c.text;
}
