// The image inspector on arbitrary bank bytes: the first 2048 bytes (or fewer) are
// bank 1, whatever follows is bank 2.
#include <cstdint>
#include <vector>

#include "core/image/Decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t n1 = size < 2048 ? size : 2048;
  const std::vector<std::uint8_t> bank1(data, data + n1);
  const std::vector<std::uint8_t> bank2(data + n1, data + size);
  const auto ins = tq520::image::Inspect_Banks(&bank1, size > n1 ? &bank2 : nullptr);
  (void)ins.report.to_text();
  return 0;
}
