/*
 * Builds the column definitions of the LoRaWAN editor's three tables: the device table and the
 * uplink and downlink rule tables. Each is handed out as a reference to a function-local static
 * list built on the first call. Small builders fill a ColumnDef: text_col sets title, hint, width
 * and colour, check_col and list_col start from it and add the kind with a check state or list
 * items, and initially adds the initial cell text. A list's order is the column order, so entry i
 * describes column i, with entry 0 standing before the first data column.
 */
#include "core/rules/LoRaWANColumns.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "core/rules/LoRaWAN.hpp"

namespace tq520 {

using rules::CellKind;
using rules::ColumnDef;

namespace {

ColumnDef text_col(int title, int hint, int width, std::uint32_t colour) {
  ColumnDef s;
  s.title = title;
  s.hint = hint;
  s.width = width;
  s.colour = colour;
  return s;
}
ColumnDef check_col(int title, int hint, int width, std::uint32_t colour, bool state = false) {
  ColumnDef s = text_col(title, hint, width, colour);
  s.kind = CellKind::Check;
  s.checkState = state;
  return s;
}
ColumnDef list_col(int title, int hint, int width, std::uint32_t colour,
                   std::vector<std::string> items) {
  ColumnDef s = text_col(title, hint, width, colour);
  s.kind = CellKind::List;
  s.items = std::move(items);
  return s;
}
// Takes the definition by value and returns the changed copy, so it can wrap a builder call inside
// a list initialiser.
ColumnDef initially(ColumnDef def, const char* text) {
  def.initial = text;
  return def;
}

}  // namespace

// Some widths are wider than the original pixel widths, where a full EUI or key, or a
// bold column title, would otherwise be cut.
const std::vector<ColumnDef>& lorawan_device_columns() {
  // Fourteen entries: entry 0, then columns 1 to 13 in the order of lorawan_device::Column, so
  // entry 1 is Enable and entry 13 is Mnemonic. The list items come from Act_Meth_SL, Class_SL and
  // RX2_SL only once, when the list is first built.
  static const std::vector<ColumnDef> defs = {
      text_col(5418, -1, 40, 0xFFFFFF),
      check_col(5419, 5431, 50, 0xFFD8B0, true),
      text_col(5420, 5432, 130, 0xE0FAFE),
      text_col(5421, 5433, 130, 0xE0FAFE),
      text_col(5422, 5434, 100, 0xE0FAFE),
      list_col(5423, 5435, 200, 0xFFFFA8, Act_Meth_SL()),
      text_col(5424, 5436, 250, 0xFFFFA8),
      text_col(5425, 5437, 250, 0xFFFFA8),
      text_col(5426, 5438, 250, 0xFFFFA8),
      text_col(5427, 5439, 100, 0xA8FFA8),
      list_col(5428, 5440, 60, 0xFCD6F4, Class_SL()),
      text_col(5429, 5441, 100, 0xD5D5FF),
      list_col(5515, 5516, 100, 0x91DEFF, RX2_SL("")),
      text_col(5430, 5442, 160, 0xFFFFFF),
  };
  return defs;
}

const std::vector<ColumnDef>& lorawan_uplink_columns() {
  static const std::vector<ColumnDef> defs = {
      text_col(5443, -1, 40, 0xFFFFFF),
      initially(check_col(5444, 5454, 50, 0xFFD8B0), "Y"),
      text_col(5445, 5455, 70, 0xFFFFA8),
      text_col(5446, 5456, 70, 0xFFFFA8),
      text_col(5447, 5457, 70, 0xFFFFA8),
      initially(check_col(5448, 5458, 30, 0xFFFFA8), "N"),
      text_col(5449, 5459, 230, 0xFFFFA8),
      text_col(5450, 5460, 70, 0xE0FAFE),
      text_col(5451, 5461, 90, 0xE0FAFE),
      text_col(5452, 5462, 95, 0xFCD6F4),
      text_col(5453, 5463, 310, 0xFFFFFF),
  };
  return defs;
}

const std::vector<ColumnDef>& lorawan_downlink_columns() {
  static const std::vector<ColumnDef> defs = {
      text_col(5464, -1, 40, 0xFFFFFF),
      initially(check_col(5465, 5475, 50, 0xFFD8B0), "Y"),
      text_col(5466, 5476, 70, 0xFFFFA8),
      text_col(5467, 5477, 70, 0xE0FAFE),
      text_col(5468, 5478, 90, 0xE0FAFE),
      initially(check_col(5469, 5479, 76, 0xA8FFA8), "N"),
      initially(check_col(5470, 5480, 52, 0xA8FFA8), "N"),
      initially(check_col(5471, 5481, 60, 0xA8FFA8), "N"),
      text_col(5472, 5482, 80, 0xA8FFA8),
      text_col(5473, 5483, 95, 0xFCD6F4),
      text_col(5474, 5484, 450, 0xFFFFFF),
  };
  return defs;
}

}  // namespace tq520
