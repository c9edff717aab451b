// Text conversions of the image compiler: 8-bit texts and hexadecimal fields.
#include <cstdio>

#include "core/util/TextUtil.hpp"
#include "core/image/TextConv.hpp"

namespace tq520::image {

namespace {

// UTF-8 continuation bytes have the bit form 10xxxxxx.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }


}  // namespace

std::string To_8Bit(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // Length and minimum code point of a well-formed sequence starting with c.
    std::size_t len = 0;
    std::uint32_t cp = 0, min = 0;
    // 0xC0 and 0xC1 can only begin overlong forms, and 0xF5 and above lie past U+10FFFF, so such
    // leads keep len at 0 and are copied as single bytes.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2; cp = c & 0x1F; min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3; cp = c & 0x0F; min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4; cp = c & 0x07; min = 0x10000;
    }
    bool ok = len != 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if (!is_continuation(cc)) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms and surrogates are rejected: E0 80 80 decodes to 0, below 0x800, so E0 is
    // copied alone and scanning resumes at the 80.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      // Only the low byte is stored: U+20AC (E2 82 AC) becomes 0xAC.
      out.push_back(static_cast<char>(cp & 0xFF));
      i += len;
    } else {
      out.push_back(static_cast<char>(c));
      ++i;
    }
  }
  return out;
}

std::string Pad_Hex(std::string_view text, std::size_t n) {
  if (text.size() >= n) return std::string(text);
  std::string r(n - text.size(), '0');
  r.append(text);
  return r;
}

std::vector<std::uint8_t> Hex_Pairs(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  // An odd final character is ignored, so "ABC" gives the single byte 0xAB.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = hex_digit_value(text[i]), lo = hex_digit_value(text[i + 1]);
    out.push_back(hi < 0 || lo < 0 ? 0 : static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

}  // namespace tq520::image
