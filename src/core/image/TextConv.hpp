#pragma once
// Text conversions of the readers: texts to their stored 8-bit form, hexadecimal fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq520::image {

// Converts UTF-8 text to its stored form: one byte per character, the low 8 bits of the
// code point. A byte that does not start a valid sequence stands for itself.
std::string To_8Bit(std::string_view utf8);

// Left-pads with '0' to n characters; a longer text is returned unchanged.
std::string Pad_Hex(std::string_view text, std::size_t n);

// One byte per pair of characters from the left; a pair that is not hexadecimal gives 0.
std::vector<std::uint8_t> Hex_Pairs(std::string_view text);

}  // namespace tq520::image
