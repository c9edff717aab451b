// The image inspector on arbitrary bank bytes: the first 2048 bytes (or fewer) are
// bank 1, whatever follows is bank 2.
//
// The three record counts (Modbus requests in bank 1, LoRaWAN devices and rules in
// bank 2's header) are taken modulo 4, bank 1's checksum kept true when it was true,
// so that one input decodes at most 3 records of each kind: a thousand records decode
// alike and cost many times as much, and the counts' bounds (past the table, past the
// end of bank 2, stray records) are tested by the decoder's own tests.
#include <cstdint>
#include <vector>

#include "core/image/ByteReader.hpp"
#include "core/image/ByteWriter.hpp"
#include "core/image/Decoder.hpp"
#include "core/image/Layout.hpp"

namespace {

constexpr std::uint32_t kCountLimit = 4;

void limit_count(std::vector<std::uint8_t>& bytes, std::size_t offset) {
  if (const auto count = tq520::image::ByteReader(bytes).u32(offset))
    tq520::image::ByteWriter(bytes).put_u32(offset, *count % kCountLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace img = tq520::image;
  const std::size_t n1 = size < img::kBank1Size ? size : img::kBank1Size;
  // Kept from input to input: each input fills them anew, without an allocation once
  // they have grown.
  static std::vector<std::uint8_t> bank1, bank2;
  bank1.assign(data, data + n1);
  const auto stored = img::ByteReader(bank1).u32(img::bank1::kChecksum);
  const bool summed = stored && *stored == img::bank1::checksum_of(bank1);
  limit_count(bank1, img::bank1::kModbusCount);
  if (summed) img::ByteWriter(bank1).put_u32(img::bank1::kChecksum, img::bank1::checksum_of(bank1));

  bank2.assign(data + n1, data + size);
  limit_count(bank2, img::kLoRaWANAreaOffset + img::lorawan::kNumDevices);
  limit_count(bank2, img::kLoRaWANAreaOffset + img::lorawan::kNumRules);
  const auto ins = img::Inspect_Banks(&bank1, size > n1 ? &bank2 : nullptr);
  (void)ins.report.to_text();
  return 0;
}
