/*
 * Turns a built DataMap into words and a drawing. Each message is a template from the text table,
 * filled through fill_text with numbers and one-line-escaped typed values. range_text and
 * source_text are the pieces that finding_text and byte_text build on. map_svg calls byte_uses
 * once and then, for each byte, byte_text for its hover title and fill_colour for its cell, so the
 * picture and the hover texts come from the same ByteUse list.
 */
#include "core/flow/MapText.hpp"

#include <array>
#include <cstdio>

#include "core/text/Message.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::flow {

namespace {

// Indices of message templates in the text table; the values handed to fill_text fill each
// template's placeholders in the order given.
constexpr int kUplinkSource = 3250, kDownlinkSource = 3251, kReadSource = 3252,
              kWriteSource = 3253;
constexpr int kOneByte = 3254, kBytes = 3255, kOneBit = 3256, kBits = 3257;
constexpr int kConflict = 3258, kUnwritten = 3259, kUnread = 3260, kDuplicateEUI = 3261, kDuplicateDevAddr = 3666, kSummaryDevAddr = 3667,
              kSummary = 3262;
constexpr int kWrittenByLoRaWAN = 3265, kWrittenByModbus = 3266, kReadUnwritten = 3267,
              kConflictLegend = 3268, kFree = 3269, kAlsoRead = 3270;
constexpr int kByteHeading = 3276, kWrittenBy = 3277, kReadBy = 3278, kUntouched = 3279;

std::string n(std::int64_t v) { return std::to_string(v); }
// Byte.bit form: bit 99 gives "12.3" (99 / 8 = 12, 99 % 8 = 3).
std::string bit_name(std::int64_t bit) { return n(bit / 8) + "." + n(bit % 8); }
std::string one_line(const std::string& s) { return escape_text(s, Escaping::OneLine); }

// Text for the inside of an SVG element or attribute.
std::string xml_escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // A newline becomes a character reference, so the multi-line hover text from byte_text keeps
      // its line breaks inside an SVG title.
      case '\n': out += "&#10;"; break;
      default:
        // Characters XML cannot carry are dropped from a drawing's labels.
        if (static_cast<unsigned char>(c) >= 32 || c == '\t') out += c;
    }
  }
  return out;
}

std::string colour_text(std::uint32_t rgb) {
  char s[8];
  // Eight chars hold '#', six hex digits and the terminator; the mask keeps the value to six
  // digits, so 0x4A90D9 gives "#4A90D9".
  std::snprintf(s, sizeof s, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return s;
}

}  // namespace

std::string range_text(const TextTable& texts, std::int64_t first, std::int64_t last) {
  // Whole bytes only when the stretch starts at bit 0 of a byte and ends at bit 7: bits 96..127
  // give bytes 12..15, bits 96..103 give byte 12, and bits 99..105 fall through to bits
  // 12.3..13.1.
  if (first % 8 == 0 && last % 8 == 7) {
    if (first / 8 == last / 8) return fill_text(texts.text(kOneByte), {n(first / 8)});
    return fill_text(texts.text(kBytes), {n(first / 8), n(last / 8)});
  }
  if (first == last) return fill_text(texts.text(kOneBit), {bit_name(first)});
  return fill_text(texts.text(kBits), {bit_name(first), bit_name(last)});
}

std::string source_text(const TextTable& texts, const Footprint& f) {
  std::string s;
  switch (f.kind) {
    case SourceKind::Uplink:
    case SourceKind::Downlink:
      // Rules name their device row, its EUI as typed and the rule row; requests below give only
      // their row.
      s = fill_text(texts.text(f.kind == SourceKind::Uplink ? kUplinkSource : kDownlinkSource),
                    {n(f.device), one_line(f.deviceEUI), n(f.row)});
      break;
    case SourceKind::ModbusRead: s = fill_text(texts.text(kReadSource), {n(f.row)}); break;
    case SourceKind::ModbusWrite: s = fill_text(texts.text(kWriteSource), {n(f.row)}); break;
  }
  // The mnemonic is added in quotes only when there is one.
  if (!f.mnemonic.empty()) s += " \"" + one_line(f.mnemonic) + "\"";
  return s;
}

std::string sources_text(const TextTable& texts, const DataMap& map, const std::vector<int>& sources) {
  std::string s;
  for (int i : sources) {
    if (!s.empty()) s += ", ";
    // The indices must lie within map.footprints.
    s += source_text(texts, map.footprints[static_cast<std::size_t>(i)]);
  }
  return s;
}

std::string finding_text(const TextTable& texts, const DataMap& map, const Finding& f) {
  // Duplicate findings carry device rows and the repeated value, not a bit range.
  if (f.kind == FindingKind::DuplicateEUI)
    return fill_text(texts.text(kDuplicateEUI),
                     {n(f.device), one_line(f.deviceEUI), n(f.earlierDevice)});
  if (f.kind == FindingKind::DuplicateDevAddr)
    return fill_text(texts.text(kDuplicateDevAddr), {n(f.device), one_line(f.devAddr), n(f.earlierDevice)});
  const int index = f.kind == FindingKind::Conflict    ? kConflict
                    : f.kind == FindingKind::Unwritten ? kUnwritten
                                                       : kUnread;
  return fill_text(texts.text(index),
                   {range_text(texts, f.firstBit, f.lastBit), sources_text(texts, map, f.sources)});
}

std::string findings_summary(const TextTable& texts, const DataMap& map) {
  std::array<std::size_t, 5> counts{};
  // The counts are indexed by FindingKind's order (conflict, unwritten, unread, duplicate EUI,
  // duplicate address), so changing that enum shifts which count lands in which placeholder.
  for (const Finding& f : map.findings) ++counts[static_cast<std::size_t>(f.kind)];
  std::string s = fill_text(texts.text(kSummary), {n(static_cast<std::int64_t>(counts[0])),
                                                   n(static_cast<std::int64_t>(counts[1])),
                                                   n(static_cast<std::int64_t>(counts[2])),
                                                   n(static_cast<std::int64_t>(counts[3]))});
  // Repeated addresses only when there are some: most maps have none.
  if (counts[4] > 0) s += fill_text(texts.text(kSummaryDevAddr), {n(static_cast<std::int64_t>(counts[4]))});
  return s;
}

// Two passes over the byte's sources, writers first, then readers; each pass's heading is written
// only if it has lines, and each line gives the source's whole range, not just this byte.
std::string byte_text(const TextTable& texts, const DataMap& map, const ByteUse& use, int position) {
  std::string s = fill_text(texts.text(kByteHeading), {n(position)});
  if (use.sources.empty()) return s + "\n" + texts.text(kUntouched);
  for (bool writers : {true, false}) {
    std::string lines;
    for (int i : use.sources) {
      const Footprint& f = map.footprints[static_cast<std::size_t>(i)];
      if (writes(f.kind) != writers) continue;
      lines += "\n  " + source_text(texts, f) + ": " + range_text(texts, f.firstBit, f.lastBit);
    }
    if (!lines.empty()) s += "\n" + texts.text(writers ? kWrittenBy : kReadBy) + lines;
  }
  return s;
}

std::uint32_t fill_colour(ByteFill fill) {
  switch (fill) {
    case ByteFill::Free: return 0xF4F4F4;
    case ByteFill::LoRaWAN: return 0x4A90D9;
    case ByteFill::Modbus: return 0x5DB85D;
    case ByteFill::Unwritten: return 0xF0A030;
    case ByteFill::Conflict: return 0xD93025;
  }
  // Reached only by a value outside the enum; it draws white.
  return 0xFFFFFF;
}

std::string map_svg(const TextTable& texts, const DataMap& map, const std::string& title) {
  // Cells of 16 pixels with room for the row labels on the left and the title above; the 1536
  // positions give 32 rows of 48.
  constexpr int kCell = 16, kLeft = 48, kTop = 40, kRows = kMemoryBytes / kMapColumns;
  constexpr int kGridWidth = kMapColumns * kCell, kGridHeight = kRows * kCell;
  constexpr int kLegendTop = kTop + kGridHeight + 16;
  // The legend takes two rows of 22 pixels below the grid, plus a margin.
  const int width = kLeft + kGridWidth + 16, height = kLegendTop + 2 * 22 + 8;
  const std::vector<ByteUse> uses = byte_uses(map);
  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n(width) + "\" height=\"" +
       n(height) + "\" viewBox=\"0 0 " + n(width) + " " + n(height) +
       "\" font-family=\"sans-serif\" font-size=\"10\">\n";
  s += "<title>" + xml_escaped(title) + "</title>\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n";
  s += "<text x=\"" + n(kLeft) + "\" y=\"16\" font-size=\"13\">" + xml_escaped(title) + "</text>\n";
  // Column numbers every fourth column, centred over their cell.
  for (int c = 0; c < kMapColumns; c += 4)
    s += "<text x=\"" + n(kLeft + c * kCell + kCell / 2) + "\" y=\"" + n(kTop - 6) +
         "\" text-anchor=\"middle\">" + n(c) + "</text>\n";
  // Each row is labelled with the position of its first byte: row 2 gives 96.
  for (int r = 0; r < kRows; ++r)
    s += "<text x=\"" + n(kLeft - 6) + "\" y=\"" + n(kTop + r * kCell + kCell - 4) +
         "\" text-anchor=\"end\">" + n(r * kMapColumns) + "</text>\n";
  for (int b = 0; b < kMemoryBytes; ++b) {
    const ByteUse& u = uses[static_cast<std::size_t>(b)];
    const int x = kLeft + (b % kMapColumns) * kCell, y = kTop + (b / kMapColumns) * kCell;
    // Each byte is a group whose title is its hover text, so a viewer shows it over the cell.
    s += "<g><title>" + xml_escaped(byte_text(texts, map, u, b)) + "</title><rect x=\"" + n(x) +
         "\" y=\"" + n(y) + "\" width=\"" + n(kCell) + "\" height=\"" + n(kCell) + "\" fill=\"" +
         colour_text(fill_colour(u.fill)) + "\" stroke=\"#C8C8C8\"/>";
    // The read dot goes only over a writer's or a conflict's colour; the unwritten colour already
    // means a read.
    if (u.read && u.fill != ByteFill::Unwritten && u.fill != ByteFill::Free)
      s += "<circle cx=\"" + n(x + kCell / 2) + "\" cy=\"" + n(y + kCell / 2) +
           "\" r=\"2.5\" fill=\"#202020\"/>";
    s += "</g>\n";
  }
  // Six entries; the last is a free cell with the dot, to explain what the dot means.
  const struct {
    int text;
    ByteFill fill;
    bool dot;
  } legend[] = {{kWrittenByLoRaWAN, ByteFill::LoRaWAN, false},
                {kWrittenByModbus, ByteFill::Modbus, false},
                {kReadUnwritten, ByteFill::Unwritten, false},
                {kConflictLegend, ByteFill::Conflict, false},
                {kFree, ByteFill::Free, false},
                {kAlsoRead, ByteFill::Free, true}};
  for (int i = 0; i < 6; ++i) {
    // Three entries a row, a third of the grid's width apart, in two rows of 22 pixels.
    const int x = kLeft + (i % 3) * (kGridWidth / 3), y = kLegendTop + (i / 3) * 22;
    s += "<rect x=\"" + n(x) + "\" y=\"" + n(y) + "\" width=\"" + n(kCell) + "\" height=\"" +
         n(kCell) + "\" fill=\"" + colour_text(fill_colour(legend[i].fill)) +
         "\" stroke=\"#C8C8C8\"/>";
    if (legend[i].dot)
      s += "<circle cx=\"" + n(x + kCell / 2) + "\" cy=\"" + n(y + kCell / 2) +
           "\" r=\"2.5\" fill=\"#202020\"/>";
    s += "<text x=\"" + n(x + kCell + 6) + "\" y=\"" + n(y + kCell - 4) + "\">" +
         xml_escaped(texts.text(legend[i].text)) + "</text>\n";
  }
  s += "</svg>\n";
  return s;
}

}  // namespace tq520::flow
