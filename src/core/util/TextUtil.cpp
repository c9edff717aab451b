/*
 * Small text helpers: trimming, ASCII case handling, UTF-8 validation, strict integer parsing,
 * escaping for one-line display or JSON, and base64 and hex conversion. They are free functions on
 * string views with no shared state; parse_int32 builds on parse_int64, and both trim first.
 */
#include "core/util/TextUtil.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace tq520 {

// What counts as blank is is_blank's rule; an all-blank text gives an empty view.
std::string_view trim_view(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string trim(std::string_view s) { return std::string(trim_view(s)); }

// Tab is the only byte below 32 that passes, and DEL is not checked; "ab\tc\n" gives 4.
std::optional<std::size_t> find_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 && c != '\t') return i;
  }
  return std::nullopt;
}

std::string to_upper_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// Only a single Y or y after trimming counts, so "yes" is false.
bool is_yes(std::string_view text) {
  const std::string_view t = trim_view(text);
  return t.size() == 1 && (t[0] == 'Y' || t[0] == 'y');
}

bool equals_ignore_case_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// On failure, offset gets the index of the lead byte of the bad sequence, not of the byte that
// broke it.
bool is_utf8(std::string_view s, std::size_t* offset) {
  std::size_t i = 0;
  const auto bad = [&] {
    if (offset) *offset = i;
    return false;
  };
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else return bad();
    // A sequence cut off by the end of the text fails at its lead byte.
    if (i + len > s.size()) return bad();
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return bad();
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return bad();
    i += len;
  }
  return true;
}

std::optional<std::int64_t> parse_int64(std::string_view s) {
  // An empty or blank text, or a bare sign, gives nothing; blanks around the number are allowed,
  // but not inside it.
  s = trim_view(s);
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // Eighteen digits or fewer cannot overflow: the usual short numbers need no check per
  // digit.
  if (s.size() <= 18) {
    std::int64_t value = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
  }
  // Accumulate as a negative number so that INT64_MIN fits.
  std::int64_t value = 0;
  constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const int d = c - '0';
    // Each step keeps value*10 - d >= min, because the division rounds toward zero. For example,
    // 9223372036854775808 reaches exactly min, so it is accepted as negative and rejected as
    // positive.
    if (value < (min + d) / 10) return std::nullopt;
    value = value * 10 - d;
  }
  if (!negative) {
    if (value == min) return std::nullopt;
    value = -value;
  }
  return value;
}

std::optional<std::int32_t> parse_int32(std::string_view s) {
  const auto v = parse_int64(s);
  if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
      *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::string escape_text(std::string_view text, Escaping how) {
  const bool json = how != Escaping::OneLine;
  // Most texts need no escape at all: they are copied whole, without the test of each
  // character against every escape below.
  const auto plain = [json, how](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    // This must agree with the loop below: a character is plain exactly when the loop would copy
    // it unchanged.
    if (c < 0x20) return c == '\t' && !json;
    if (c == '"' || c == '\\') return !json;
    return c != 0x7F || how != Escaping::JsonStringForTerminal;
  };
  if (std::all_of(text.begin(), text.end(), plain)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const char* named = nullptr;
    switch (c) {
      case '\n': named = "\\n"; break;
      case '\r': named = "\\r"; break;
      case '\t': named = json ? "\\t" : nullptr; break;
      case '\b': named = json ? "\\b" : nullptr; break;
      case '\f': named = json ? "\\f" : nullptr; break;
      case '"': named = json ? "\\\"" : nullptr; break;
      case '\\': named = json ? "\\\\" : nullptr; break;
      default: break;
    }
    if (named) {
      out += named;
      continue;
    }
    const bool control = (c < 0x20 && !(c == '\t' && !json)) ||
                         (c == 0x7F && how == Escaping::JsonStringForTerminal);
    if (!control) {
      out.push_back(ch);
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, json ? "\\u%04x" : "\\x%02X", c);
    out += buf;
  }
  return out;
}

namespace {
// Both the standard and the URL-safe alphabet are accepted: '+' and '-' give 62, and '/' and '_'
// give 63.
int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}
}  // namespace

std::optional<std::string> base64_bytes(std::string_view s) {
  while (!s.empty() && s.back() == '=') s.remove_suffix(1);
  // After the padding is stripped, a length of 1 mod 4 cannot hold a whole byte. For example, 3
  // digits give 18 bits: two bytes, with 2 leftover bits dropped.
  if (s.empty() || s.size() % 4 == 1) return std::nullopt;
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : s) {
    const int d = base64_digit(c);
    if (d < 0) return std::nullopt;
    // acc loses its high bits as it shifts, but only the bits below bits + 8 are read, and those
    // stay intact.
    acc = (acc << 6) | static_cast<std::uint32_t>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

std::string hex_upper(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    out += kHexDigits[u >> 4];
    out += kHexDigits[u & 15];
  }
  return out;
}

// Fills from the right and stops when value runs out, so 0x1A with 4 digits gives "001A"; higher
// digits that do not fit the width are dropped.
std::string hex_number(std::uint64_t value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0 && value; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kHexDigits[value & 15];
  return out;
}

}  // namespace tq520
