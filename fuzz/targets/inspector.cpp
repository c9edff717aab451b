// The image inspector on arbitrary bank bytes: the first 2048 bytes (or fewer) are
// bank 1, whatever follows is bank 2.
//
// The Modbus request count in bank 1 is taken modulo 64 (with the checksum kept true
// when it was true), so that one input decodes at most 64 requests: a thousand requests
// decode alike and cost a hundred times as much, and the count's bounds (past the table,
// past the end of bank 2, stray records) are tested by the decoder's own tests.
#include <cstdint>
#include <vector>

#include "core/image/ByteReader.hpp"
#include "core/image/ByteWriter.hpp"
#include "core/image/Decoder.hpp"
#include "core/image/Layout.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace img = tq520::image;
  const std::size_t n1 = size < img::kBank1Size ? size : img::kBank1Size;
  std::vector<std::uint8_t> bank1(data, data + n1);
  const img::ByteReader in(bank1);
  if (const auto count = in.u32(img::bank1::kModbusCount)) {
    const auto stored = in.u32(img::bank1::kChecksum);
    const bool summed = stored && *stored == img::bank1::checksum_of(bank1);
    img::ByteWriter out(bank1);
    out.put_u32(img::bank1::kModbusCount, *count % 64);
    if (summed) out.put_u32(img::bank1::kChecksum, img::bank1::checksum_of(bank1));
  }
  const std::vector<std::uint8_t> bank2(data + n1, data + size);
  const auto ins = img::Inspect_Banks(&bank1, size > n1 ? &bank2 : nullptr);
  (void)ins.report.to_text();
  return 0;
}
