/*
 * Checks the frame crypto and parsing layer: the AES block and CMAC against fixed examples, CMAC
 * results while many keys take turns, data and join frames against the test vectors from
 * `test::frame_vectors`, fault names for malformed bytes, MAC command lists per direction, and key
 * and number parsing from text. The `bytes` and `key` helpers turn hex text into values by
 * dereferencing the optional results, so every text given to them must parse. Each test stands
 * alone and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/frames/Crypto.hpp"
#include "core/frames/Frame.hpp"
#include "core/frames/FrameInput.hpp"
#include "core/frames/Vectors.hpp"

namespace tq520::frames {
namespace {

using test::frame_vector;
using test::vector_bytes;

// An empty text is turned into no bytes before any decoding, because the CMAC examples include an
// empty message.
Bytes bytes(const std::string& hex) { return hex.empty() ? Bytes{} : *decode_frame_text(hex); }
Key key(const std::string& hex) { return *key_from_text(hex); }

TEST(FrameCrypto, AesAndCmacMatchPublishedExamples) {
  // NIST SP 800-38A (AES-128 ECB) and RFC 4493 (AES-CMAC) examples.
  const Key k = key("2B7E151628AED2A6ABF7158809CF4F3C");
  // The block starts zeroed and then takes the 16 plaintext bytes, so the plaintext must be no
  // longer than one block.
  Block in{};
  const Bytes plain = bytes("6BC1BEE22E409F96E93D7E117393172A");
  std::copy(plain.begin(), plain.end(), in.begin());
  EXPECT_EQ(hex_text(aes_encrypt_block(k, in)), "3AD77BB40D7A3660A89ECAF32466EF97");

  struct Case {
    const char* message;
    const char* mac;
  };
  // Messages of 0, 16 and 40 bytes cover the empty case, one whole block and a partial last block.
  const Case cases[] = {
      {"", "BB1D6929E95937287FA37D129B756746"},
      {"6BC1BEE22E409F96E93D7E117393172A", "070A16B46B4D4144F79BDD9DD04A287C"},
      {"6BC1BEE22E409F96E93D7E117393172AAE2D8A571E03AC9C9EB76FAC45AF8E5130C81C46A35CE411",
       "DFA66747DE9AE63030CA32611497C827"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex_text(aes_cmac(k, bytes(c.message))), c.mac) << c.message;
}

// Prepared keys are kept for reuse: with more keys in turn than are kept, each call still
// uses its own key (the published example's key among others gives the published MACs).
TEST(FrameCrypto, ManyKeysInTurnEachGiveTheirOwnResult) {
  const Key published = key("2B7E151628AED2A6ABF7158809CF4F3C");
  const Bytes message = bytes("6BC1BEE22E409F96E93D7E117393172A");
  std::vector<std::pair<Key, std::string>> first;
  // Round 0 records each key's MAC, and rounds 1 and 2 must give the same MAC again. Twenty keys
  // used in turn are more than are kept prepared, so a wrongly reused schedule would show here.
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 20; ++k) {
      Key other = published;
      // XOR with k+1 (1..20) is never zero, so each key differs from the published one in its last
      // byte; k=0 flips only the lowest bit.
      other[15] = static_cast<std::uint8_t>(other[15] ^ (k + 1));
      const std::string mac = hex_text(aes_cmac(other, message));
      if (round == 0) first.emplace_back(other, mac);
      else EXPECT_EQ(mac, first[static_cast<std::size_t>(k)].second) << "key " << k << ", round " << round;
      // The published key is used between every two other keys, so it is always reused after
      // others have been prepared.
      EXPECT_EQ(hex_text(aes_cmac(published, message)), "070A16B46B4D4144F79BDD9DD04A287C");
    }
  }
  // Twenty keys give twenty different MACs: no call reused another key's schedule.
  std::set<std::string> macs;
  for (const auto& [k, mac] : first) macs.insert(mac);
  EXPECT_EQ(macs.size(), first.size());
}

// Every data frame of the independent implementation: fields, MIC and payload agree.
TEST(FrameCrypto, DataFramesAgreeWithTheIndependentImplementation) {
  for (const auto& [name, v] : test::frame_vectors()) {
    // Only data-frame vectors carry an `fport` entry, and the join vectors are skipped here.
    if (v.count("fport") == 0) continue;
    SCOPED_TRACE(name);
    const Frame f = parse_frame(vector_bytes(name));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(number_text(f.devAddr, 4), v.at("dev_addr"));
    // The vector gives the full 32-bit counter, but the frame carries only its low 16 bits;
    // 0x10005 is seen as 0x0005.
    const std::uint32_t fcnt = static_cast<std::uint32_t>(std::stoul(v.at("fcnt")));
    EXPECT_EQ(f.fcnt16, fcnt & 0xFFFF);
    ASSERT_TRUE(f.fport.has_value());
    EXPECT_EQ(*f.fport, std::stoi(v.at("fport")));
    EXPECT_EQ(hex_text(f.fopts), v.at("fopts"));
    // The MIC uses the full counter rather than the frame's 16 bits, and some vectors are meant to
    // fail (`mic_ok` is not "yes").
    const bool micOk = data_mic(key(v.at("nwkskey")), f, fcnt) == f.mic;
    EXPECT_EQ(micOk, v.at("mic_ok") == "yes");
    // Port 0 payloads are decrypted with the network session key and every other port with the
    // application session key.
    const Key& k = *f.fport == 0 ? key(v.at("nwkskey")) : key(v.at("appskey"));
    EXPECT_EQ(hex_text(crypt_payload(k, is_uplink(f.mtype), f.devAddr, fcnt, f.frmPayload)), v.at("payload"));
  }
}

// The frame carries 0x0005 while its MIC and payload were made with 0x10005, so dropping the upper
// half must change both.
TEST(FrameCrypto, FrameCounterHighBitsTakePartInMicAndPayload) {
  const auto& v = frame_vector("abp_up_fcnt_high");
  const Frame f = parse_frame(vector_bytes("abp_up_fcnt_high"));
  const Key nwk = key(v.at("nwkskey")), app = key(v.at("appskey"));
  EXPECT_EQ(data_mic(nwk, f, 0x10005), f.mic);
  EXPECT_NE(data_mic(nwk, f, 0x00005), f.mic);
  EXPECT_NE(hex_text(crypt_payload(app, true, f.devAddr, 0x00005, f.frmPayload)), v.at("payload"));
}

TEST(FrameCrypto, JoinRequestFieldsAndMic) {
  const auto& v = frame_vector("otaa_join_request");
  const Frame f = parse_frame(vector_bytes("otaa_join_request"));
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.mtype, MType::JoinRequest);
  // The second argument of `number_text` is a width in bytes: 8 for the EUIs, 2 for the nonce and
  // 4 for an address.
  EXPECT_EQ(number_text(f.devEUI, 8), v.at("dev_eui"));
  EXPECT_EQ(number_text(f.joinEUI, 8), v.at("join_eui"));
  EXPECT_EQ(number_text(f.devNonce, 2), v.at("dev_nonce"));
  EXPECT_EQ(join_request_mic(key(v.at("appkey")), f), f.mic);

  const Frame bad = parse_frame(vector_bytes("otaa_join_request_wrong_key"));
  EXPECT_NE(join_request_mic(key(v.at("appkey")), bad), bad.mic);
}

TEST(FrameCrypto, JoinAcceptOpensAndDerivesTheSessionKeys) {
  const auto& v = frame_vector("otaa_join_accept");
  const Frame f = parse_frame(vector_bytes("otaa_join_accept"));
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.mtype, MType::JoinAccept);
  const JoinAccept ja = open_join_accept(key(v.at("appkey")), f);
  EXPECT_TRUE(ja.micOk);
  EXPECT_EQ(number_text(ja.devAddr, 4), v.at("dev_addr"));
  // The nonce and the network id travel least significant byte first.
  EXPECT_EQ(hex_text(Bytes(ja.appNonce.rbegin(), ja.appNonce.rend())), v.at("app_nonce"));
  EXPECT_EQ(hex_text(Bytes(ja.netID.rbegin(), ja.netID.rend())), v.at("net_id"));
  // The vector's `dev_nonce` is hexadecimal text, so it is parsed in base 16 before it goes into
  // the key derivation.
  const SessionKeys keys = derive_session_keys(key(v.at("appkey")), ja,
                                               static_cast<std::uint16_t>(std::stoul(v.at("dev_nonce"), nullptr, 16)));
  EXPECT_EQ(hex_text(keys.nwkSKey), v.at("nwkskey"));
  EXPECT_EQ(hex_text(keys.appSKey), v.at("appskey"));

  // Any other key must fail the accept's MIC check rather than yield session keys.
  EXPECT_FALSE(open_join_accept(key("00000000000000000000000000000001"), f).micOk);
}

TEST(FrameCrypto, MalformedFramesAreNamed) {
  struct Case {
    const char* hex;
    FrameFault fault;
  };
  const Case cases[] = {
      {"40DA1B01", FrameFault::TooShort},
      {"40DA1B0126000500", FrameFault::TooShort},             // header without MIC
      {"41DA1B01260005000102030405", FrameFault::Major},      // major version 1
      {"40DA1B01260F05000102030405", FrameFault::BadFOptsLen}, // FOptsLen 15, 1 byte left
      {"00010000D07ED5B370021A04D07ED5B3703412F38B576A00", FrameFault::JoinLength},
      {"20010203040506070809", FrameFault::TooShort},          // a join-accept of 10 bytes
      {"C0DA1B01260005000102030405", FrameFault::Unsupported}, // rejoin-request
      {"E0DA1B01260005000102030405", FrameFault::Unsupported}, // proprietary
  };
  // Each malformed case must name its own fault instead of parsing.
  for (const Case& c : cases) EXPECT_EQ(parse_frame(bytes(c.hex)).fault, c.fault) << c.hex;

  // No FRMPayload at all: no FPort.
  const Frame bare = parse_frame(bytes("40DA1B012600050001020304"));
  ASSERT_TRUE(bare.ok());
  EXPECT_FALSE(bare.fport.has_value());
}

TEST(FrameCrypto, MacCommandsByDirection) {
  // A command with an empty name is shown as "?", so unknown or cut-short commands stand out in
  // the expected strings.
  auto names = [](const std::vector<MacCommand>& cs) {
    std::string s;
    for (const auto& c : cs) s += (c.name.empty() ? "?" : c.name) + "(" + hex_text(c.args) + ") ";
    return s;
  };
  // The flag picks the uplink set: the same id 02 reads as LinkCheckReq going up and as
  // LinkCheckAns going down.
  EXPECT_EQ(names(mac_commands(bytes("0206FF1A"), true)), "LinkCheckReq() DevStatusAns(FF1A) ");
  EXPECT_EQ(names(mac_commands(bytes("020A05"), false)), "LinkCheckAns(0A05) ");
  EXPECT_EQ(names(mac_commands(bytes("06"), false)), "DevStatusReq() ");
  // An unknown command, or one whose arguments are cut short, takes the rest.
  EXPECT_EQ(names(mac_commands(bytes("0280AABB"), true)), "LinkCheckReq() ?(AABB) ");
  EXPECT_EQ(names(mac_commands(bytes("03AA"), false)), "?(AA) ");
}

TEST(FrameCrypto, KeysAndNumbersFromTheTables) {
  // Surrounding spaces are dropped, and the key is printed in upper case.
  EXPECT_EQ(hex_text(*key_from_text(" 8a4f1c2d3e5b6a7980a1b2c3d4e5f607 ")), "8A4F1C2D3E5B6A7980A1B2C3D4E5F607");
  // A short text is padded on the left with zeros up to 32 digits.
  EXPECT_EQ(hex_text(*key_from_text("ABC")), "00000000000000000000000000000ABC");
  EXPECT_FALSE(key_from_text("").has_value());
  // A 33-digit key is refused instead of being cut down.
  EXPECT_FALSE(key_from_text("8A4F1C2D3E5B6A7980A1B2C3D4E5F6070").has_value());
  EXPECT_FALSE(key_from_text("8A4F1C2D3E5B6A7980A1B2C3D4E5F6G7").has_value());
  EXPECT_EQ(number_from_text("26011bda", 4), 0x26011BDAu);
  EXPECT_EQ(number_from_text("1BDA", 4), 0x1BDAu);
  // Nine digits cannot fit in 4 bytes, so the number is refused.
  EXPECT_FALSE(number_from_text("126011BDA", 4).has_value());
}

}  // namespace
}  // namespace tq520::frames
