/*
 * Exercises `FrameRun`, which traces raw LoRaWAN frames against the Demo_Plant example project
 * (loaded once from the source tree) or against the hand-built device of the `RuleCases` fixture.
 * Each trace yields a `FrameResult`: a verdict, the matched device, the devices tried when no MIC
 * matched, one reason per uplink rule, the memory writes, the downlinks and any opened session.
 * The helpers `writes_of` and `reasons_of` flatten a result into strings for comparison. A run
 * keeps state between traces, namely pending join requests, sessions, the counter's upper halves
 * per device and direction, and the memory. The order of traces therefore matters, and most tests
 * start a fresh run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/frames/FrameTester.hpp"
#include "core/frames/FrameText.hpp"
#include "core/frames/Vectors.hpp"
#include "core/text/TextTable.hpp"

namespace tq520::frames {
namespace {

namespace fs = std::filesystem;
using test::frame_vector;
using test::vector_bytes;

// `TQ520_SOURCE_DIR` gives the source tree, so the example project is read in place and not
// copied.
const fs::path kExample = fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant";

const TesterProject& demo_plant() {
  // The static is loaded on the first call and shared by every later test; the error check then
  // looks at that single load on each call.
  static const LoadedTesterProject loaded = load_tester_project(kExample);
  EXPECT_EQ(loaded.error, "");
  return loaded.project;
}

// Produces "position:hex " for each write, with a trailing space; for example "0:11223344
// 4:0111223344556677 ". No writes give "".
std::string writes_of(const FrameResult& r) {
  std::string s;
  for (const Write& w : r.writes) s += std::to_string(w.position) + ":" + hex_text(w.bytes) + " ";
  return s;
}

// Names follow the device's rule order with a trailing space, so "" means no rule was evaluated at
// all.
std::string reasons_of(const FrameResult& r) {
  std::string s;
  for (const RuleResult& rule : r.rules) s += std::string(reason_name(rule.reason)) + " ";
  return s;
}

// The example project's devices: 1 (ABP, two uplink rules on port 2), 2 (OTAA, a text
// test "OK" on port 10), 3 disabled, 4 (ABP, a hex test 0A0B on port 4).
TEST(FrameTester, ExampleProjectFramesOneByOne) {
  struct Case {
    const char* vector;
    // The counter's upper half that the run assumes before it has seen any frame of a device.
    std::uint32_t fcntHigh;
    Verdict verdict;
    int device;
    // Devices whose keys were tried when no MIC matched; it stays empty on success.
    std::vector<int> tried;
    const char* rules;
    const char* writes;
  };
  const Case cases[] = {
      {"abp_up_two_rules", 0, Verdict::MicOk, 1, {}, "applies applies ", "0:11223344 4:0111223344556677 "},
      {"abp_up_test_differs", 0, Verdict::MicOk, 1, {}, "test-differs frame-short ", ""},
      {"abp_up_port_differs", 0, Verdict::MicOk, 1, {}, "port-differs port-differs ", ""},
      {"abp_confirmed_up_fopts", 0, Verdict::MicOk, 4, {}, "disabled applies ", "50:1234 "},
      {"abp_up_port0", 0, Verdict::MicOk, 1, {}, "port-differs port-differs ", ""},
      {"abp_up_fcnt_high", 1, Verdict::MicOk, 1, {}, "applies applies ", "0:CAFEBABE 4:01CAFEBABE000000 "},
      {"abp_up_fcnt_high", 0, Verdict::MicFailed, 0, {1}, "", ""},
      {"abp_up_flipped_mic", 0, Verdict::MicFailed, 0, {1}, "", ""},
      {"abp_up_wrong_key", 0, Verdict::MicFailed, 0, {4}, "", ""},
      {"abp_down", 0, Verdict::MicOk, 1, {}, "", ""},
      {"abp_confirmed_down", 0, Verdict::MicOk, 4, {}, "", ""},
      {"otaa_join_request", 0, Verdict::MicOk, 2, {}, "", ""},
      {"otaa_join_request_wrong_key", 0, Verdict::MicFailed, 0, {2}, "", ""},
      {"otaa_join_accept", 0, Verdict::NoJoinRequest, 0, {}, "", ""},
      {"otaa_up", 0, Verdict::NoDevice, 0, {}, "", ""},  // no join before it in this run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vector) + " fcnt high " + std::to_string(c.fcntHigh));
    // Each case gets its own run, so no join, session or counter state leaks from one case into
    // the next.
    FrameRun run(demo_plant(), c.fcntHigh);
    const FrameResult r = run.trace(vector_bytes(c.vector));
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(r.device, c.device);
    EXPECT_EQ(r.tried, c.tried);
    EXPECT_EQ(reasons_of(r), c.rules);
    EXPECT_EQ(writes_of(r), c.writes);
    // The payload and the full counter are compared only for good results and for vectors that
    // carry a payload.
    if (r.good() && frame_vector(c.vector).count("payload")) {
      EXPECT_EQ(hex_text(r.payload), frame_vector(c.vector).at("payload"));
      EXPECT_EQ(r.fcnt, std::stoul(frame_vector(c.vector).at("fcnt")));
    }
  }
}

TEST(FrameTester, RuleReasonsInWords) {
  // These traces need no join state, so one run serves all three.
  FrameRun run(demo_plant());
  const TextTable& en = built_in_english_texts();
  const FrameResult differs = run.trace(vector_bytes("abp_up_test_differs"));
  ASSERT_EQ(differs.rules.size(), 2u);
  // `rules[i]` belongs to the device's i-th uplink rule, in the same order as `reasons_of`.
  EXPECT_EQ(reason_text(en, differs.rules[0]), "test bytes at Start Test 0 differ: expected 01, found 02");
  EXPECT_EQ(reason_text(en, differs.rules[1]),
            "frame shorter than Start Byte + Number Bytes (8 bytes needed, 3 in the payload)");
  const FrameResult port = run.trace(vector_bytes("abp_up_port_differs"));
  EXPECT_EQ(reason_text(en, port.rules[0]), "Port differs: the rule's Port is 2, the frame's FPort 3");
  const FrameResult wrong = run.trace(vector_bytes("abp_up_wrong_key"));
  // `verdict_text` needs the project so that it can name the device and its EUI.
  EXPECT_EQ(verdict_text(en, demo_plant(), wrong),
            "MIC fails with the key of Device 4 (70B3D57ED0041A04): the key is wrong or the frame was altered");
}

TEST(FrameTester, FOptsAndPortZeroCommandsAreListed) {
  FrameRun run(demo_plant());
  const FrameResult withFOpts = run.trace(vector_bytes("abp_confirmed_up_fopts"));
  EXPECT_EQ(mac_commands_text(withFOpts.fopts), "LinkCheckReq, DevStatusAns FF1A");
  const FrameResult port0 = run.trace(vector_bytes("abp_up_port0"));
  // A port 0 payload is read as MAC commands, which are kept apart from the FOpts commands.
  EXPECT_EQ(mac_commands_text(port0.portZeroCommands), "DevStatusAns 03FF");
}

// The whole log: the join opens a session whose keys decrypt the device's next frame.
TEST(FrameTester, ForwarderLogOfTheExampleProject) {
  const auto input = read_frame_input(test::read_text_file(test::frame_vectors_dir() / "demo_plant.log"));
  FrameRun run(demo_plant());
  // `traceAll` keeps one run across the whole log, so the accept finds the earlier request and the
  // next uplink finds the session.
  const std::vector<FrameResult> results = run.traceAll(input);
  ASSERT_EQ(results.size(), 6u);
  const Verdict want[] = {Verdict::MicOk, Verdict::MicOk, Verdict::MicOk,
                          Verdict::MicOk, Verdict::MicOk, Verdict::MicFailed};
  const int devices[] = {1, 2, 2, 2, 4, 0};
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].verdict, want[i]) << i;
    EXPECT_EQ(results[i].device, devices[i]) << i;
  }
  const FrameResult& accept = results[2];
  ASSERT_TRUE(accept.session.has_value());
  EXPECT_EQ(hex_text(accept.session->nwkSKey), frame_vector("otaa_join_accept").at("nwkskey"));
  EXPECT_EQ(hex_text(accept.session->appSKey), frame_vector("otaa_join_accept").at("appskey"));
  const FrameResult& otaa = results[3];
  EXPECT_EQ(hex_text(otaa.payload), "4F4B1234");
  EXPECT_EQ(writes_of(otaa), "12:1234 ");
  EXPECT_EQ(results[3].line, 5);
  EXPECT_EQ(results[4].line, 5);
  EXPECT_FALSE(all_good(results));
  // Six results with one MIC failure give "6 frames, 5 with MIC OK".
  EXPECT_EQ(run_summary(built_in_english_texts(), results), "6 frames, 5 with MIC OK");
  // One frame is a frame.
  const auto good = std::find_if(results.begin(), results.end(), [](const FrameResult& r) { return r.good(); });
  ASSERT_NE(good, results.end());
  EXPECT_EQ(run_summary(built_in_english_texts(), {*good}), "1 frame, 1 with MIC OK");
  // What the uplinks wrote stays in the run's memory.
  EXPECT_EQ(run.memory().bytes[12], 0x12);
  // The write "50:1234" covers bytes 50 and 51, so byte 51 is known; nothing wrote byte 100.
  EXPECT_TRUE(run.memory().known.test(51));
  EXPECT_FALSE(run.memory().known.test(100));
}

TEST(FrameTester, UnknownDevicesAndLoneAccepts) {
  FrameRun run(demo_plant());
  // Device 2's request for an unknown DevEUI: bytes 9..16 changed to another EUI.
  Bytes request = vector_bytes("otaa_join_request");
  // XOR with 0xFF changes one byte of the DevEUI, so no device matches and no key is tried.
  request[9] ^= 0xFF;
  const FrameResult unknown = run.trace(request);
  EXPECT_EQ(unknown.verdict, Verdict::NoDevice);
  EXPECT_EQ(verdict_text(built_in_english_texts(), demo_plant(), unknown),
            "No device has the Device EUI 70B3D57ED0041AFD with the Join EUI 70B3D57ED0000001");
  // A frame of device 3's address: device 3 is not enabled, so the compiler does not take it.
  Bytes spare = vector_bytes("abp_up_two_rules");
  // Bytes 1 and 2 are overwritten with another device's address in the little-endian order of the
  // frame.
  spare[1] = 0x00;
  spare[2] = 0x1C;
  EXPECT_EQ(run.trace(spare).verdict, Verdict::NoDevice);
  // A request, then a wrong-key request of the same device: the accept answers the first.
  EXPECT_TRUE(run.trace(vector_bytes("otaa_join_request")).good());
  // A request that fails its MIC does not replace the pending request, so the accept that follows
  // still answers the first one.
  EXPECT_FALSE(run.trace(vector_bytes("otaa_join_request_wrong_key")).good());
  EXPECT_TRUE(run.trace(vector_bytes("otaa_join_accept")).good());
  // Only once: the request has been answered.
  EXPECT_EQ(run.trace(vector_bytes("otaa_join_accept")).verdict, Verdict::NoJoinRequest);
}

TEST(FrameTester, DownlinkRulesTakeTheirBytesFromTheMemory) {
  // Device 1's downlink rule: port 3, Start Byte 0, two bytes from position 100.
  std::string memoryText(200, '0');
  memoryText += "BE EF\n";
  const auto memory = parse_memory_text(memoryText);
  ASSERT_TRUE(memory.has_value());
  // The third argument gives the run a starting memory, and downlink bytes are read from it.
  FrameRun withMemory(demo_plant(), 0, memory);
  const FrameResult r = withMemory.trace(vector_bytes("abp_up_two_rules"));
  ASSERT_EQ(r.downlinks.size(), 1u);
  EXPECT_EQ(r.downlinks[0].port, 3);
  EXPECT_EQ(r.downlinks[0].startByte, 0);
  EXPECT_EQ(hex_text(r.downlinks[0].bytes), "BEEF");
  EXPECT_TRUE(r.downlinks[0].known);
  EXPECT_EQ(downlink_text(built_in_english_texts(), r.downlinks[0]),
            "DownLink Rule 1: FPort 3, the bytes BEEF at Start Byte 0 (from bytes 100..101)");

  FrameRun without(demo_plant());
  const FrameResult unknown = without.trace(vector_bytes("abp_up_two_rules"));
  ASSERT_EQ(unknown.downlinks.size(), 1u);
  // Without a memory file, the downlink's source bytes are unknown, but the rule is still listed.
  EXPECT_FALSE(unknown.downlinks[0].known);
  // Device 2 has one enabled downlink rule of two.
  FrameRun otaa(demo_plant());
  // The join request and accept must come first, or the OTAA uplink has no session (`NoDevice`).
  otaa.trace(vector_bytes("otaa_join_request"));
  otaa.trace(vector_bytes("otaa_join_accept"));
  const FrameResult up = otaa.trace(vector_bytes("otaa_up"));
  ASSERT_EQ(up.downlinks.size(), 1u);
  EXPECT_EQ(up.downlinks[0].port, 11);
}

TEST(FrameTester, MemoryFiles) {
  // An odd number of digits cannot make whole bytes, so the text is refused.
  EXPECT_FALSE(parse_memory_text("0").has_value());
  EXPECT_FALSE(parse_memory_text("0G").has_value());
  // Two digits more than the memory holds is one byte too many, and the text is refused rather
  // than cut down.
  EXPECT_FALSE(parse_memory_text(std::string(2 * kMemorySize + 2, 'A')).has_value());
  // Exactly `kMemorySize` bytes of "aa" fill the memory, and every byte becomes 0xAA and known.
  const auto full = parse_memory_text(std::string(2 * kMemorySize, 'a'));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->bytes[kMemorySize - 1], 0xAA);
  EXPECT_TRUE(full->known.all());
}

// A device of one's own: every reason a rule can give, on two frames.
class RuleCases : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kAddr = 0x01020304;
  const Key nwk = *key_from_text("000102030405060708090A0B0C0D0E0F");
  const Key app = *key_from_text("F0E0D0C0B0A090807060504030201000");

  // Device 1 is set up as an ABP device with the fixture's address and keys, so `frame()` can make
  // frames that it accepts.
  void SetUp() override {
    TDeviceLoRa& d = devices_[1];
    d.setText(DeviceText::DeviceEUI, "0102030405060708");
    d.setText(DeviceText::ActMethod, kActMethodABP);
    d.setText(DeviceText::DevAdd, "01020304");
    d.setText(DeviceText::NetSessKey, hex_text(nwk));
    d.setText(DeviceText::AppSessKey, hex_text(app));
    //    port  start len hex value    start num  pos
    rule("5", "0", "2", true, "a1B2", "2", "2", "10");   // 1
    rule("5", "0", "2", false, "Ok", "2", "1", "12");   // 2
    // Rule 3's test value is the UTF-8 text "é", which is matched as the single byte E9.
    rule("5", "2", "1", false, "\xC3\xA9", "2", "1", "13");  // 3: é, stored as E9
    rule("6", "", "", false, "", "0", "1", "20");        // 4
    rule("5", "", "", false, "", "0", "8", "30");        // 5
    // Rule 6 tests 2 bytes from position 3, so it needs 5 payload bytes.
    rule("5", "3", "2", true, "D400", "0", "1", "40");   // 6
    rule("5", "", "", false, "", "0", "1", "41").setFlag(RuleFlag::Enable, false);  // 7
    // Rule 8 copies payload bytes 1..3; on A1B2C3D4 that is B2C3D4, written at 1533.
    rule("5", "", "", false, "", "1", "3", "1533");      // 8
    rule("5", "", "", false, "", "0", "2", "1535");      // 9: runs past the memory
    project_ = TesterProject(devices_, 1);
  }

  // The returned reference is used at once (rule 7 is disabled that way), before any further rule
  // is pushed.
  TRuleLoRa& rule(const char* port, const char* startTest, const char* lenTest, bool hex,
                  const char* value, const char* start, const char* num, const char* pos) {
    TRuleLoRa r;
    r.setText(RuleText::Port, port);
    r.setText(RuleText::StartTest, startTest);
    r.setText(RuleText::LenTest, lenTest);
    r.setFlag(RuleFlag::HexTest, hex);
    r.setText(RuleText::ValueTest, value);
    r.setText(RuleText::StartBit, start);
    r.setText(RuleText::NumBits, num);
    r.setText(RuleText::PosBit, pos);
    devices_[1].UpLinkRules().push_back(r);
    return devices_[1].UpLinkRules().back();
  }

  // An unconfirmed data up frame of the device, made with the tester's own crypto (which
  // the vectors of the independent implementation check).
  Bytes frame(std::optional<int> port, const Bytes& payload) const {
    // Header byte, the address bytes low byte first (0x01020304), FCtrl 0 and FCnt 7 in two bytes;
    // counter 7 is also passed to the crypto below.
    Bytes phy = {0x40, 0x04, 0x03, 0x02, 0x01, 0x00, 0x07, 0x00};
    // With no port, the frame has neither an FPort nor a payload, which gives the no-payload case.
    if (port) {
      phy.push_back(static_cast<std::uint8_t>(*port));
      const Bytes enc = crypt_payload(app, true, kAddr, 7, payload);
      phy.insert(phy.end(), enc.begin(), enc.end());
    }
    // Four zero bytes make room for the MIC; the frame is parsed with them in place, and the real
    // MIC is then copied over them.
    phy.insert(phy.end(), 4, 0);
    Frame f = parse_frame(phy);
    const Mic mic = data_mic(nwk, f, 7);
    std::copy(mic.begin(), mic.end(), phy.end() - 4);
    return phy;
  }

  DeviceList devices_;
  TesterProject project_;
};

TEST_F(RuleCases, EveryReasonARuleGives) {
  struct Case {
    std::optional<int> port;
    Bytes payload;
    const char* reasons;
    const char* writes;
  };
  const Case cases[] = {
      {5, {0xA1, 0xB2, 0xC3, 0xD4},
       "applies test-differs test-differs port-differs frame-short test-short disabled applies fails-check ",
       "10:C3D4 1533:B2C3D4 "},
      {5, {0x4F, 0x6B, 0xE9},
       "test-differs applies applies port-differs frame-short test-short disabled frame-short fails-check ",
       "12:E9 13:E9 "},
      {6, {0x55}, "port-differs port-differs port-differs applies port-differs port-differs disabled port-differs fails-check ",
       "20:55 "},
      {std::nullopt, {},
       "no-payload no-payload no-payload no-payload no-payload no-payload disabled no-payload fails-check ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex_text(c.payload));
    FrameRun run(project_);
    const FrameResult r = run.trace(frame(c.port, c.payload));
    ASSERT_TRUE(r.good());
    EXPECT_EQ(reasons_of(r), c.reasons);
    EXPECT_EQ(writes_of(r), c.writes);
  }
}

TEST_F(RuleCases, TestReasonsNameExpectedAndFoundBytes) {
  FrameRun run(project_);
  const FrameResult r = run.trace(frame(5, {0xA1, 0xB2, 0xC3, 0xD4}));
  const TextTable& en = built_in_english_texts();
  // `rules[1]`, `rules[2]` and `rules[5]` are rules 2, 3 and 6 of the fixture.
  EXPECT_EQ(reason_text(en, r.rules[1]), "test bytes at Start Test 0 differ: expected 4F6B, found A1B2");
  EXPECT_EQ(reason_text(en, r.rules[2]), "test bytes at Start Test 2 differ: expected E9, found C3");
  EXPECT_EQ(reason_text(en, r.rules[5]),
            "frame shorter than Start Test + Len Test (5 bytes needed, 4 in the payload)");
}

// A data frame of the example's ABP devices with the full 32-bit counter in its MIC.
Bytes counted_frame(bool up, std::uint32_t addr, const char* nwkSKey, std::uint32_t fcnt) {
  // The header is chosen by direction; the frame holds the address low byte first, FCtrl 0, the
  // low 16 bits of the counter, port 7 and the single raw byte AA.
  Bytes phy{static_cast<std::uint8_t>(up ? 0x40 : 0x60),
            static_cast<std::uint8_t>(addr), static_cast<std::uint8_t>(addr >> 8),
            static_cast<std::uint8_t>(addr >> 16), static_cast<std::uint8_t>(addr >> 24),
            0x00, static_cast<std::uint8_t>(fcnt), static_cast<std::uint8_t>(fcnt >> 8),
            0x07, 0xAA, 0, 0, 0, 0};
  // The MIC uses the full 32-bit counter, so the tester must rebuild the upper half correctly to
  // accept the frame.
  const Mic mic = data_mic(*key_from_text(nwkSKey), parse_frame(phy), fcnt);
  std::copy(mic.begin(), mic.end(), phy.end() - 4);
  return phy;
}

// The counter's upper half is rebuilt per device and direction, as a network server does:
// across a 16-bit wrap, and for devices whose counters stand at different upper halves.
TEST(FrameTester, FrameCountersAreRebuiltPerDeviceAndDirection) {
  constexpr const char* kOne = "2B7E151628AED2A6ABF7158809CF4F3C";   // device 1, 26011BDA
  constexpr const char* kFour = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";  // device 4, 26012F10
  struct Step {
    bool up;
    int device;
    std::uint32_t fcnt;
  };
  struct Case {
    const char* what;
    std::uint32_t fcntHigh;
    std::vector<Step> steps;
  } cases[] = {
      {"a wrap, another device and the other direction",
       0,
       {{true, 1, 0xFFFE}, {true, 1, 0x10003}, {true, 4, 5}, {false, 1, 1}, {true, 1, 0x10003}, {true, 1, 0x10004}}},
      {"a first upper half from the option", 1, {{true, 4, 0x10005}, {true, 1, 0x1FFFF}, {true, 1, 0x20001}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameRun run(demo_plant(), c.fcntHigh);
    for (const Step& step : c.steps) {
      const bool one = step.device == 1;
      const FrameResult r = run.trace(counted_frame(step.up, one ? 0x26011BDA : 0x26012F10, one ? kOne : kFour, step.fcnt));
      EXPECT_EQ(r.verdict, Verdict::MicOk) << step.fcnt;
      EXPECT_EQ(r.device, step.device) << step.fcnt;
      // The full rebuilt counter must be reported, not just the 16 bits in the frame.
      EXPECT_EQ(r.fcnt, step.fcnt);
    }
  }
}

}  // namespace
}  // namespace tq520::frames
