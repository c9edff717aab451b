/*
 * Decodes LoRaWAN 1.0.x PHYPayloads into Frame fields and supplies the cryptography a tester needs
 * to check them: data and join-request MICs, FRMPayload encryption, opening a join-accept and
 * deriving its session keys. parse_frame only splits bytes into fields and records a FrameFault.
 * The MIC and crypt functions then work from Frame::phy and the parsed fields, rebuilding the
 * authenticated bytes with data_block. Multi-byte fields are read least significant byte first by
 * get_le. The text helpers turn typed hexadecimal keys and numbers into values and back, padding
 * short input with leading zeros.
 */
#include "core/frames/Frame.hpp"

#include <algorithm>

#include "core/util/TextUtil.hpp"

namespace tq520::frames {

namespace {

constexpr std::size_t kMicSize = 4;
// Bytes between MHDR and FOpts; a data frame needs these plus the MIC, so 12 bytes at least.
constexpr std::size_t kDataHeader = 1 + 4 + 1 + 2;  // MHDR, DevAddr, FCtrl, FCnt
// A join-request has exactly 23 bytes: MHDR, JoinEUI, DevEUI, DevNonce and MIC.
constexpr std::size_t kJoinRequestSize = 1 + 8 + 8 + 2 + kMicSize;

// Reads n bytes starting at `at` as a little-endian number by shifting in from the last byte down
// to the first; bytes 01 02 with n = 2 give 0x0201. The caller must keep at + n within b.
std::uint64_t get_le(std::span<const std::uint8_t> b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}


// MICs are the first four bytes of the 16-byte CMAC.
Mic first_four(const Block& b) { return {b[0], b[1], b[2], b[3]}; }

// The block B0 / Ai of a data frame: tag, four zeros, direction, DevAddr, FCnt, zero, last.
Block data_block(std::uint8_t tag, bool uplink, std::uint32_t devAddr, std::uint32_t fcnt,
                 std::uint8_t last) {
  // Bytes 1..4 and 14 stay zero from the value-initialisation.
  Block b{};
  b[0] = tag;
  // Direction byte: 0 for uplink, 1 for downlink.
  b[5] = uplink ? 0 : 1;
  for (int i = 0; i < 4; ++i) {
    // DevAddr and the full 32-bit counter go in least significant byte first, as on the air.
    b[6 + i] = static_cast<std::uint8_t>(devAddr >> (8 * i));
    b[10 + i] = static_cast<std::uint8_t>(fcnt >> (8 * i));
  }
  b[15] = last;
  return b;
}

// Returns -1 for any non-hex character, which callers use as the reject signal.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The typed hexadecimal text as digits, filled to `digits` with leading zeros.
std::optional<std::string> padded_digits(std::string_view text, std::size_t digits) {
  // Surrounding blanks are dropped before counting, so " 1A " with digits = 4 gives "001A"; more
  // than `digits` characters is rejected rather than truncated.
  const std::string_view t = trim_view(text);
  if (t.empty() || t.size() > digits) return std::nullopt;
  for (char c : t)
    if (hex_value(c) < 0) return std::nullopt;
  return std::string(digits - t.size(), '0') + std::string(t);
}

// Name and argument byte count of a MAC command for each direction; an uplink carries the Req or
// Ans named in `up`, a downlink the one in `down`.
struct MacCommandShape {
  std::uint8_t cid;
  const char* up;
  int upArgs;
  const char* down;
  int downArgs;
};
constexpr MacCommandShape kMacCommands[] = {
    {0x02, "LinkCheckReq", 0, "LinkCheckAns", 2},
    {0x03, "LinkADRAns", 1, "LinkADRReq", 4},
    {0x04, "DutyCycleAns", 0, "DutyCycleReq", 1},
    {0x05, "RXParamSetupAns", 1, "RXParamSetupReq", 4},
    {0x06, "DevStatusAns", 2, "DevStatusReq", 0},
    {0x07, "NewChannelAns", 1, "NewChannelReq", 5},
    {0x08, "RXTimingSetupAns", 0, "RXTimingSetupReq", 1},
    {0x09, "TxParamSetupAns", 0, "TxParamSetupReq", 1},
    {0x0A, "DlChannelAns", 1, "DlChannelReq", 4},
    {0x0D, "DeviceTimeReq", 0, "DeviceTimeAns", 5},
};

}  // namespace

// Returns an empty string for a value outside the enum, for example one cast from a corrupt byte.
const char* mtype_name(MType t) {
  switch (t) {
    case MType::JoinRequest: return "join-request";
    case MType::JoinAccept: return "join-accept";
    case MType::UnconfirmedUp: return "unconfirmed-up";
    case MType::UnconfirmedDown: return "unconfirmed-down";
    case MType::ConfirmedUp: return "confirmed-up";
    case MType::ConfirmedDown: return "confirmed-down";
    case MType::RejoinRequest: return "rejoin-request";
    case MType::Proprietary: return "proprietary";
  }
  return "";
}

Frame parse_frame(std::span<const std::uint8_t> phy) {
  Frame f;
  // The raw bytes are kept even for a faulty frame so callers can still show them and compute MICs
  // over them.
  f.phy.assign(phy.begin(), phy.end());
  // Five bytes (MHDR plus MIC) is the least any type can have; length checks come before the MHDR
  // is read so a 0-byte input never indexes phy[0].
  if (phy.size() < 1 + kMicSize) {
    f.fault = FrameFault::TooShort;
    return f;
  }
  if (phy.size() > kMaxPhySize) {
    f.fault = FrameFault::TooLong;
    return f;
  }
  // MType is the top three bits of MHDR, so every byte maps to one of the eight enumerators.
  f.mtype = static_cast<MType>(phy[0] >> 5);
  // The low two bits are the major version; only 0 is accepted.
  if ((phy[0] & 0x03) != 0) {
    f.fault = FrameFault::Major;
    return f;
  }
  std::copy(phy.end() - kMicSize, phy.end(), f.mic.begin());
  // Fields of every type must end before this index.
  const std::size_t end = phy.size() - kMicSize;  // first byte of the MIC
  switch (f.mtype) {
    case MType::JoinRequest:
      // Shorter than 23 bytes reads as TooShort, longer as JoinLength.
      if (phy.size() != kJoinRequestSize) {
        f.fault = phy.size() < kJoinRequestSize ? FrameFault::TooShort : FrameFault::JoinLength;
        return f;
      }
      f.joinEUI = get_le(phy, 1, 8);
      f.devEUI = get_le(phy, 9, 8);
      f.devNonce = static_cast<std::uint16_t>(get_le(phy, 17, 2));
      return f;
    case MType::JoinAccept:
      // Only 17 bytes (no CFList) or 33 bytes (with CFList) are valid; the fields are encrypted,
      // so none are read here and the frame is returned with or without a fault.
      if (phy.size() != 17 && phy.size() != 33) f.fault = phy.size() < 17 ? FrameFault::TooShort
                                                                         : FrameFault::JoinLength;
      return f;
    case MType::RejoinRequest:
    case MType::Proprietary:
      f.fault = FrameFault::Unsupported;
      return f;
    default: break;
  }
  // From here on the type is one of the four data types.
  if (phy.size() < kDataHeader + kMicSize) {
    f.fault = FrameFault::TooShort;
    return f;
  }
  f.devAddr = static_cast<std::uint32_t>(get_le(phy, 1, 4));
  f.fctrl = phy[5];
  f.fcnt16 = static_cast<std::uint16_t>(get_le(phy, 6, 2));
  // FOptsLen is the low nibble of FCtrl; with FCtrl 0x03, FOpts spans bytes 8..10 and foptsEnd is
  // 11.
  const std::size_t foptsEnd = kDataHeader + (f.fctrl & 0x0F);
  // FOpts may run right up to the MIC but not into it.
  if (foptsEnd > end) {
    f.fault = FrameFault::BadFOptsLen;
    return f;
  }
  f.fopts.assign(phy.begin() + kDataHeader, phy.begin() + static_cast<std::ptrdiff_t>(foptsEnd));
  // Any byte left between FOpts and the MIC is the FPort, followed by an FRMPayload that may be
  // empty; with no byte left, fport stays empty.
  if (foptsEnd < end) {
    f.fport = phy[foptsEnd];
    f.frmPayload.assign(phy.begin() + static_cast<std::ptrdiff_t>(foptsEnd) + 1,
                        phy.begin() + static_cast<std::ptrdiff_t>(end));
    // MAC commands go in FOpts or on port 0, never both: a server drops such a frame.
    if (f.fport == 0 && !f.fopts.empty()) f.fault = FrameFault::FOptsWithPortZero;
  }
  return f;
}

Mic data_mic(const Key& nwkSKey, const Frame& f, std::uint32_t fcnt) {
  // The MIC covers every byte before it; a 20-byte frame gives msgLen 16, which also becomes the
  // block's last byte.
  const std::size_t msgLen = f.phy.size() - kMicSize;
  Bytes msg;
  msg.reserve(16 + msgLen);
  // The 32-bit counter comes from the caller because the frame itself only carries its low 16
  // bits.
  const Block b0 = data_block(0x49, is_uplink(f.mtype), f.devAddr, fcnt,
                              static_cast<std::uint8_t>(msgLen));
  msg.insert(msg.end(), b0.begin(), b0.end());
  msg.insert(msg.end(), f.phy.begin(), f.phy.begin() + static_cast<std::ptrdiff_t>(msgLen));
  return first_four(aes_cmac(nwkSKey, msg));
}

// Counter-mode style: each 16-byte block of payload is XORed with the AES encryption of a
// data_block whose last byte counts blocks from 1, so applying it twice restores the input.
Bytes crypt_payload(const Key& key, bool uplink, std::uint32_t devAddr, std::uint32_t fcnt,
                    std::span<const std::uint8_t> payload) {
  Bytes out(payload.begin(), payload.end());
  // A 20-byte payload uses blocks 1 and 2, and only 4 bytes of the second keystream block are
  // used.
  for (std::size_t i = 0; i < out.size(); i += 16) {
    const Block s = aes_encrypt_block(
        key, data_block(0x01, uplink, devAddr, fcnt, static_cast<std::uint8_t>(i / 16 + 1)));
    for (std::size_t k = 0; k < 16 && i + k < out.size(); ++k) out[i + k] ^= s[k];
  }
  return out;
}

// Covers MHDR, JoinEUI, DevEUI and DevNonce, i.e. everything before the trailing MIC.
Mic join_request_mic(const Key& appKey, const Frame& f) {
  return first_four(aes_cmac(appKey, std::span(f.phy).first(f.phy.size() - kMicSize)));
}

JoinAccept open_join_accept(const Key& appKey, const Frame& f) {
  JoinAccept ja;
  // Any other length returns the default JoinAccept, whose micOk is false.
  if (f.phy.size() != 17 && f.phy.size() != 33) return ja;
  // The network encrypts the accept with AES decryption, so the encryption opens it.
  Bytes plain{f.phy[0]};
  // One pass for a 17-byte accept, two for a 33-byte one; the lengths checked above keep each copy
  // of 16 bytes in range.
  for (std::size_t at = 1; at < f.phy.size(); at += 16) {
    Block in{};
    std::copy_n(f.phy.begin() + static_cast<std::ptrdiff_t>(at), 16, in.begin());
    const Block out = aes_encrypt_block(appKey, in);
    plain.insert(plain.end(), out.begin(), out.end());
  }
  // After decryption: AppNonce at 1..3, NetID at 4..6, DevAddr at 7..10, DLSettings at 11, RxDelay
  // at 12, then the CFList up to the MIC, which is empty for a 17-byte accept.
  std::copy_n(plain.begin() + 1, 3, ja.appNonce.begin());
  std::copy_n(plain.begin() + 4, 3, ja.netID.begin());
  ja.devAddr = static_cast<std::uint32_t>(get_le(plain, 7, 4));
  ja.dlSettings = plain[11];
  ja.rxDelay = plain[12];
  const std::size_t micAt = plain.size() - kMicSize;
  ja.cfList.assign(plain.begin() + 13, plain.begin() + static_cast<std::ptrdiff_t>(micAt));
  // The MIC is recomputed over the decrypted MHDR and fields and compared with the decrypted MIC
  // bytes; a wrong AppKey yields garbage fields and almost always micOk false.
  const Mic mic = first_four(aes_cmac(appKey, std::span(plain).first(micAt)));
  ja.micOk = std::equal(mic.begin(), mic.end(), plain.begin() + static_cast<std::ptrdiff_t>(micAt));
  return ja;
}

SessionKeys derive_session_keys(const Key& appKey, const JoinAccept& accept, std::uint16_t devNonce) {
  // Each key is the AES encryption of a block holding a tag byte, AppNonce, NetID and the
  // little-endian DevNonce, zero-padded to 16 bytes.
  auto derive = [&](std::uint8_t tag) {
    Block b{};
    b[0] = tag;
    std::copy(accept.appNonce.begin(), accept.appNonce.end(), b.begin() + 1);
    std::copy(accept.netID.begin(), accept.netID.end(), b.begin() + 4);
    b[7] = static_cast<std::uint8_t>(devNonce);
    b[8] = static_cast<std::uint8_t>(devNonce >> 8);
    return aes_encrypt_block(appKey, b);
  };
  // Tag 0x01 yields nwkSKey and tag 0x02 appSKey, in the order of SessionKeys' fields.
  return {derive(0x01), derive(0x02)};
}

std::vector<MacCommand> mac_commands(std::span<const std::uint8_t> bytes, bool uplink) {
  std::vector<MacCommand> out;
  std::size_t at = 0;
  // Each pass consumes one CID plus its arguments, so the loop always advances by at least one
  // byte.
  while (at < bytes.size()) {
    MacCommand c;
    c.cid = bytes[at++];
    const auto known = std::find_if(std::begin(kMacCommands), std::end(kMacCommands),
                                    [&](const MacCommandShape& s) { return s.cid == c.cid; });
    // Defaults to taking every remaining byte, used for unknown CIDs and for known ones whose
    // arguments are cut short.
    std::size_t n = bytes.size() - at;
    if (known != std::end(kMacCommands)) {
      const std::size_t want = static_cast<std::size_t>(uplink ? known->upArgs : known->downArgs);
      // Uplink bytes 02 03 05 give LinkCheckReq with no arguments, then LinkADRAns with args {05};
      // a known CID lacking bytes keeps an empty name and takes what is left.
      if (want <= n) {
        c.name = uplink ? known->up : known->down;
        n = want;
      }
    }
    c.args.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    out.push_back(std::move(c));
  }
  return out;
}

std::string hex_text(std::span<const std::uint8_t> bytes) {
  // The bytes are reinterpreted as chars so the string helper can hex them without copying.
  return hex_upper(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Width is in bytes, so width 4 gives eight digits.
std::string number_text(std::uint64_t value, int width) { return hex_number(value, 2 * width); }

std::optional<Key> key_from_text(std::string_view text) {
  // A key is 32 digits; "1" becomes 31 zeros then 1, i.e. a key whose last byte is 0x01 and the
  // rest zero.
  const auto digits = padded_digits(text, 32);
  if (!digits) return std::nullopt;
  Key k{};
  for (std::size_t i = 0; i < 16; ++i)
    k[i] = static_cast<std::uint8_t>(hex_value((*digits)[2 * i]) * 16 + hex_value((*digits)[2 * i + 1]));
  return k;
}

std::optional<std::uint64_t> number_from_text(std::string_view text, int width) {
  // Width 8 allows 16 digits, which is the most a uint64_t holds, so the shifts below cannot lose
  // digits for widths up to 8.
  const auto digits = padded_digits(text, static_cast<std::size_t>(2 * width));
  if (!digits) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : *digits) v = (v << 4) | static_cast<std::uint64_t>(hex_value(c));
  return v;
}

}  // namespace tq520::frames
