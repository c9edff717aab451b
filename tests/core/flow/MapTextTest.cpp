// The data map in words and as an SVG drawing.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "core/flow/MapText.hpp"
#include "core/text/TextTable.hpp"

namespace {

using namespace tq520;
using namespace tq520::flow;

TextTable english() {
  TextTable t;
  Fill_English_Texts(t);
  return t;
}

Footprint source(SourceKind kind, int row, std::int64_t first, std::int64_t last,
                 const std::string& mnemonic, int device = 0, const std::string& eui = "") {
  Footprint f;
  f.kind = kind;
  f.row = row;
  f.firstBit = first;
  f.lastBit = last;
  f.mnemonic = mnemonic;
  f.device = device;
  f.deviceEUI = eui;
  return f;
}

}  // namespace

TEST(MapText, RangesAndSources) {
  const TextTable t = english();
  const struct {
    std::int64_t first, last;
    const char* text;
  } ranges[] = {{0, 7, "byte 0"},           {8, 23, "bytes 1..2"},
                {12, 12, "bit 1.4"},         {12, 17, "bits 1.4..2.1"},
                {0, 8 * 1536 - 1, "bytes 0..1535"}};
  for (const auto& r : ranges) EXPECT_EQ(range_text(t, r.first, r.last), r.text);

  // A mnemonic's line break is shown escaped: one finding, one line.
  EXPECT_EQ(source_text(t, source(SourceKind::Downlink, 2, 0, 7, "Set\npoint", 3, "70B3")),
            "Device 3 (70B3), DownLink Rule 2 \"Set\\npoint\"");
  EXPECT_EQ(source_text(t, source(SourceKind::ModbusWrite, 4, 0, 7, "")), "Modbus Write, row 4");
}

// The drawing is well-formed XML whatever the mnemonics hold, has one cell a byte with
// its hover text as the title, and colours a known byte as the window does.
TEST(MapText, SvgDrawing) {
  const TextTable t = english();
  std::vector<Footprint> fp = {
      source(SourceKind::Uplink, 1, 16, 31, "a<b & \"c\"\x01", 1, "70B3D57E00000001"),
      source(SourceKind::ModbusRead, 1, 24, 39, "PLC"),
  };
  const DataMap map = build_data_map(fp);
  const std::string svg = map_svg(t, map, "Data Map - Plant <1>");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(svg.c_str())) << svg.substr(0, 400);
  const pugi::xml_node root = doc.child("svg");
  std::size_t cells = 0;
  std::string byte3, byte2Fill;
  for (const pugi::xml_node g : root.children("g")) {
    ++cells;
    const std::string title = g.child_value("title");
    if (title.rfind("Byte 3\n", 0) == 0) byte3 = title;
    if (title.rfind("Byte 2\n", 0) == 0) byte2Fill = g.child("rect").attribute("fill").value();
  }
  EXPECT_EQ(cells, 1536u);
  EXPECT_EQ(byte3,
            "Byte 3\nWritten by:\n"
            "  Device 1 (70B3D57E00000001), UpLink Rule 1 \"a<b & \"c\"\\x01\": bytes 2..3\n"
            "  Modbus Read, row 1 \"PLC\": bytes 3..4");
  EXPECT_EQ(byte2Fill, "#4A90D9");  // written by LoRaWAN alone
  EXPECT_EQ(std::string(root.child_value("title")), "Data Map - Plant <1>");
}
