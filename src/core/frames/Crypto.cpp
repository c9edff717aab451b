#include "core/frames/Crypto.hpp"

#include <cstddef>

#include <nettle/aes.h>
#include <nettle/cmac.h>

namespace tq520::frames {

namespace {

// The prepared key schedules of the last keys used, per thread: a log repeats a few
// devices' keys frame after frame, and preparing a key cost about as much as the
// cipher's work on a short frame.
template <typename Context, void (*Prepare)(Context*, const std::uint8_t*)>
const Context& prepared(const Key& key) {
  struct Entry {
    Key key{};
    Context context;
    bool used = false;
  };
  thread_local Entry entries[8];
  thread_local std::size_t next = 0;
  for (const Entry& e : entries)
    if (e.used && e.key == key) return e.context;
  Entry& e = entries[next];
  next = (next + 1) % std::size(entries);
  e.key = key;
  Prepare(&e.context, key.data());
  e.used = true;
  return e.context;
}

}  // namespace

Block aes_encrypt_block(const Key& key, const Block& in) {
  const aes128_ctx& ctx = prepared<aes128_ctx, aes128_set_encrypt_key>(key);
  Block out{};
  aes128_encrypt(&ctx, out.size(), out.data(), in.data());
  return out;
}

Block aes_cmac(const Key& key, std::span<const std::uint8_t> data) {
  // A copy: the digest works on the context's message state.
  cmac_aes128_ctx ctx = prepared<cmac_aes128_ctx, cmac_aes128_set_key>(key);
  cmac_aes128_update(&ctx, data.size(), data.data());
  Block out{};
  cmac_aes128_digest(&ctx, out.size(), out.data());
  return out;
}

}  // namespace tq520::frames
