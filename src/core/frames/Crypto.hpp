#pragma once
// AES-128 and AES-CMAC, the two primitives of LoRaWAN 1.0.x frames, from Nettle.
#include <array>
#include <cstdint>
#include <span>

namespace tq520::frames {

using Block = std::array<std::uint8_t, 16>;
using Key = Block;

// One block through AES-128 encryption.
Block aes_encrypt_block(const Key& key, const Block& in);
// The AES-CMAC of the bytes (RFC 4493).
Block aes_cmac(const Key& key, std::span<const std::uint8_t> data);

}  // namespace tq520::frames
