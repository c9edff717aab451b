// Captured frames as the frame tester reads them: any bytes as a log (lines of hex or
// base64, the packet forwarder's JSON), read whole and a line at a time (the two must
// give the same frames), every frame traced through the keys of two ABP devices and an
// OTAA device, and every text a frame shows of itself safe to print: valid UTF-8 with no
// control character.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/frames/FrameInput.hpp"
#include "core/frames/FrameTester.hpp"
#include "core/util/TextUtil.hpp"

namespace {

const tq520::frames::TesterProject& project() {
  static const tq520::frames::TesterProject p = [] {
    using tq520::DeviceText;
    static tq520::DeviceList d;
    d[1].setText(DeviceText::DeviceEUI, "70B3D57ED0041A01");
    d[1].setText(DeviceText::ActMethod, tq520::kActMethodABP);
    d[1].setText(DeviceText::NetSessKey, "2B7E151628AED2A6ABF7158809CF4F3C");
    d[1].setText(DeviceText::AppSessKey, "000102030405060708090A0B0C0D0E0F");
    d[1].setText(DeviceText::DevAdd, "26011BDA");
    d[2] = d[1];
    d[2].setText(DeviceText::DeviceEUI, "70B3D57ED0041A04");
    d[2].setText(DeviceText::DevAdd, "26011BDA");  // the same address: two candidates
    d[3].setText(DeviceText::DeviceEUI, "70B3D57ED0041A02");
    d[3].setText(DeviceText::JoinEUI, "70B3D57ED0000001");
    d[3].setText(DeviceText::ActMethod, tq520::kActMethodOTAA);
    d[3].setText(DeviceText::AppKey, "8A4F1C2D3E5B6A7980A1B2C3D4E5F607");
    tq520::TRuleLoRa rule;
    for (auto [t, v] : {std::pair{tq520::RuleText::Port, "2"}, {tq520::RuleText::StartBit, "0"},
                        {tq520::RuleText::NumBits, "4"}, {tq520::RuleText::PosBit, "1532"}})
      rule.setText(t, v);
    d[1].UpLinkRules().push_back(rule);
    return tq520::frames::TesterProject(d, 3);
  }();
  return p;
}

bool printable(std::string_view s) {
  if (!tq520::is_utf8(s)) return false;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq520::frames;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<InputFrame> whole = read_frame_input(bytes);
  std::istringstream in{std::string(bytes)};
  FrameLogReader reader(in);
  std::vector<InputFrame> lines;
  while (reader.next(lines)) {
  }
  if (lines.size() != whole.size() || reader.bytesRead() != size) __builtin_trap();
  FrameRun run(project(), 0xFFFF);
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (whole[i].line != lines[i].line || whole[i].bytes != lines[i].bytes || whole[i].fault != lines[i].fault)
      __builtin_trap();
    if (!printable(whole[i].text)) __builtin_trap();
    const FrameResult r = run.trace(whole[i]);
    if (r.good() && r.frame.phy.size() > kMaxPhySize) __builtin_trap();
  }
  return 0;
}
