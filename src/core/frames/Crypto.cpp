#include "core/frames/Crypto.hpp"

#include <nettle/aes.h>
#include <nettle/cmac.h>

namespace tq520::frames {

Block aes_encrypt_block(const Key& key, const Block& in) {
  aes128_ctx ctx;
  aes128_set_encrypt_key(&ctx, key.data());
  Block out{};
  aes128_encrypt(&ctx, out.size(), out.data(), in.data());
  return out;
}

Block aes_cmac(const Key& key, std::span<const std::uint8_t> data) {
  cmac_aes128_ctx ctx;
  cmac_aes128_set_key(&ctx, key.data());
  cmac_aes128_update(&ctx, data.size(), data.data());
  Block out{};
  cmac_aes128_digest(&ctx, out.size(), out.data());
  return out;
}

}  // namespace tq520::frames
