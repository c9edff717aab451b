#pragma once
// LoRaWAN 1.0.x frames (PHYPayload): the fields of each message type, the message
// integrity codes, payload encryption, the join-accept's encryption and the session keys
// a join derives. Multi-byte fields travel least significant byte first; the EUIs and
// addresses here are numbers, shown most significant digit first as people type them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/frames/Crypto.hpp"

namespace tq520::frames {

using Bytes = std::vector<std::uint8_t>;
using Mic = std::array<std::uint8_t, 4>;

enum class MType {
  JoinRequest = 0, JoinAccept = 1, UnconfirmedUp = 2, UnconfirmedDown = 3,
  ConfirmedUp = 4, ConfirmedDown = 5, RejoinRequest = 6, Proprietary = 7
};
// "join-request", "join-accept", "unconfirmed-up", "unconfirmed-down", "confirmed-up",
// "confirmed-down", "rejoin-request", "proprietary".
const char* mtype_name(MType t);
constexpr bool is_data(MType t) {
  return t == MType::UnconfirmedUp || t == MType::UnconfirmedDown || t == MType::ConfirmedUp ||
         t == MType::ConfirmedDown;
}
constexpr bool is_uplink(MType t) { return t == MType::UnconfirmedUp || t == MType::ConfirmedUp; }

// Why the bytes are no frame this tester reads.
enum class FrameFault {
  None,
  TooShort,      // fewer bytes than the message type's fixed fields and the MIC
  Major,         // a major version other than LoRaWAN R1
  Unsupported,   // rejoin-request or proprietary
  BadFOptsLen,   // FOptsLen runs past the MIC
  JoinLength,    // a join-request or join-accept of a length the type does not have
  TooLong,       // more bytes than a PHYPayload can have (255)
  FOptsWithPortZero,  // MAC commands in FOpts and an FRMPayload on port 0 together
};
inline constexpr std::size_t kMaxPhySize = 255;

struct Frame {
  FrameFault fault = FrameFault::None;
  Bytes phy;  // the whole PHYPayload
  MType mtype = MType::UnconfirmedUp;
  Mic mic{};
  // Join-request.
  std::uint64_t joinEUI = 0, devEUI = 0;
  std::uint16_t devNonce = 0;
  // Data frames.
  std::uint32_t devAddr = 0;
  std::uint8_t fctrl = 0;
  std::uint16_t fcnt16 = 0;
  Bytes fopts;
  std::optional<int> fport;  // none when the frame carries no FRMPayload
  Bytes frmPayload;          // as sent (encrypted)
  bool ok() const { return fault == FrameFault::None; }
};

// Reads the fields; a join-accept's fields are encrypted and read by open_join_accept.
Frame parse_frame(std::span<const std::uint8_t> phy);

// The MIC of a data frame for the 32-bit frame counter fcnt.
Mic data_mic(const Key& nwkSKey, const Frame& f, std::uint32_t fcnt);
// FRMPayload encryption (the same operation decrypts).
Bytes crypt_payload(const Key& key, bool uplink, std::uint32_t devAddr, std::uint32_t fcnt,
                    std::span<const std::uint8_t> payload);
// The MIC of a join-request under the Application Key.
Mic join_request_mic(const Key& appKey, const Frame& f);

// A join-accept opened with an Application Key: its decrypted fields and whether its MIC
// holds under that key. The nonce and the network id are kept as they travel (3 bytes).
struct JoinAccept {
  bool micOk = false;
  std::array<std::uint8_t, 3> appNonce{}, netID{};
  std::uint32_t devAddr = 0;
  std::uint8_t dlSettings = 0, rxDelay = 0;
  Bytes cfList;
};
JoinAccept open_join_accept(const Key& appKey, const Frame& f);

struct SessionKeys {
  Key nwkSKey{}, appSKey{};
};
SessionKeys derive_session_keys(const Key& appKey, const JoinAccept& accept, std::uint16_t devNonce);

// A MAC command of FOpts or of an FRMPayload on port 0: its command identifier, its name
// as LoRaWAN 1.0.x names it for the frame's direction ("" when unknown) and its bytes
// after the identifier. An unknown identifier takes the rest of the bytes.
struct MacCommand {
  std::uint8_t cid = 0;
  std::string name;
  Bytes args;
};
std::vector<MacCommand> mac_commands(std::span<const std::uint8_t> bytes, bool uplink);

// ---- Text helpers -------------------------------------------------------------------

// Upper-case hexadecimal digits, two a byte, no separators.
std::string hex_text(std::span<const std::uint8_t> bytes);
// "70B3D57ED0041A02", "26011BDA": the number in 2 * width digits.
std::string number_text(std::uint64_t value, int width);
// A key, EUI or address as typed in the tables: blanks trimmed, at most 2 * width
// hexadecimal digits in any case, filled with leading zeros as the compiler does.
// Nothing for an empty or longer text or one with another character.
std::optional<Key> key_from_text(std::string_view text);
std::optional<std::uint64_t> number_from_text(std::string_view text, int width);

}  // namespace tq520::frames
