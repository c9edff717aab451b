#pragma once
// Small text helpers shared by the whole product: blanks, trimming, ASCII case,
// and the one way numbers are read from text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq520 {

// A blank is any character with a code of 32 or below (space and control characters).
constexpr bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view trim_view(std::string_view s);

// Whether the text is well-formed UTF-8; when not, offset receives the position of the
// first bad byte.
bool is_utf8(std::string_view text, std::size_t* offset = nullptr);
std::string trim(std::string_view s);

std::string to_upper_ascii(std::string_view s);

// "Y" in either case with blanks around it: how every yes/no text of the project files
// reads as yes.
bool is_yes(std::string_view text);
bool equals_ignore_case_ascii(std::string_view a, std::string_view b);

// Reads a whole number: blanks trimmed, then an optional '+' or '-' and one or more
// ASCII digits, nothing else. A value that does not fit the width is not a number.
std::optional<std::int32_t> parse_int32(std::string_view s);
std::optional<std::int64_t> parse_int64(std::string_view s);

// Where escaped text goes, and so which characters cannot stand as themselves.
enum class Escaping {
  // The inside of a JSON string: the quote, the backslash and every character below 32
  // (\b \f \n \r \t by name, the rest as \u00XX); other bytes stay as they are.
  JsonString,
  // The same, and DEL as \u007f too, for JSON that is printed to a terminal.
  JsonStringForTerminal,
  // One line of a message: line breaks as \n and \r, other characters below 32 but the
  // tab as \xXX; quotes and backslashes stay, so quoted values read as typed.
  OneLine,
};
std::string escape_text(std::string_view text, Escaping how);

// The position of the first C0 control character other than the tab (codes 0 to 31
// but 9), or nothing. Such characters cannot stand in a cell: XML 1.0 cannot carry most
// of them, and a NUL ends a text for many readers.
std::optional<std::size_t> find_control_character(std::string_view text);

// The bytes of base64 text (the standard or the URL alphabet, padding optional), or
// nothing when it is not base64.
std::optional<std::string> base64_bytes(std::string_view text);

// Hexadecimal text, the one set of helpers for keys, frames, images and the map: the
// value of a digit in either case (-1 for another character), bytes as upper-case
// digits two a byte, and a number as `digits` upper-case digits, most significant first.
int hex_digit_value(char c);
std::string hex_upper(std::string_view bytes);
std::string hex_number(std::uint64_t value, int digits);

}  // namespace tq520
