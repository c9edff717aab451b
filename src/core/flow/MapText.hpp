#pragma once
// The data map in words, from the text table: a source as the tables show it, a range
// of bytes or bits, a finding, the hover text of one byte, and the map as an SVG drawing.
// tq520 map, tq520 check --all, the editors' Check all and the Data Map window all say
// the same things through these.
#include <cstdint>
#include <string>
#include <vector>

#include "core/flow/DataMap.hpp"

namespace tq520 {
class TextTable;
}

namespace tq520::flow {

// "byte 12", "bytes 12..15", or for a stretch that is not whole bytes "bit 12.3" or
// "bits 12.3..13.1" (byte.bit).
std::string range_text(const TextTable& texts, std::int64_t firstBit, std::int64_t lastBit);
// "Device 3 (70B3...), UpLink Rule 2 "Temperature"", "Modbus Read, row 4 "Pump"".
std::string source_text(const TextTable& texts, const Footprint& f);
std::string sources_text(const TextTable& texts, const DataMap& map, const std::vector<int>& sources);
std::string finding_text(const TextTable& texts, const DataMap& map, const Finding& f);
// The count of each kind of finding in one line.
std::string findings_summary(const TextTable& texts, const DataMap& map);
// What touches byte `position`: its writers and its readers, one per line with the
// range each touches.
std::string byte_text(const TextTable& texts, const DataMap& map, const ByteUse& use, int position);

// The colours of the picture, as 0xRRGGBB, the same on screen and in the saved files.
std::uint32_t fill_colour(ByteFill fill);

// The map as an SVG drawing: the grid of bytes (kMapColumns a row) with the position
// labels, a legend, and each byte's hover text as its title.
inline constexpr int kMapColumns = 48;
std::string map_svg(const TextTable& texts, const DataMap& map, const std::string& title);

}  // namespace tq520::flow
