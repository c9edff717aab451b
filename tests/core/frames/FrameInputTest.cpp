#include <gtest/gtest.h>

#include "core/frames/FrameInput.hpp"
#include "core/frames/Vectors.hpp"

namespace tq520::frames {
namespace {

TEST(FrameInput, OneFrameTextInEachSpelling) {
  struct Case {
    const char* text;
    const char* hex;  // nullptr: not a frame
  };
  const Case cases[] = {
      {"40DA1B0126", "40DA1B0126"},
      {"  40 da 1b 01 26\r", "40DA1B0126"},
      {"0x40DA1B0126", "40DA1B0126"},
      {"QNobASY=", "40DA1B0126"},
      {"QNobASY", "40DA1B0126"},            // base64 without padding
      {"-_8=", "FBFF"},                     // the URL alphabet
      {"+/8=", "FBFF"},
      {"40DA1B012", nullptr},                // odd digits, and no base64 either
      {"40DA1B01*6", nullptr},
      {"Q", nullptr},                        // one base64 character is no byte
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto bytes = decode_frame_text(c.text);
    if (!c.hex) {
      EXPECT_FALSE(bytes.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(bytes.has_value()) << c.text;
    EXPECT_EQ(hex_text(*bytes), c.hex) << c.text;
  }
}

TEST(FrameInput, LinesOfFramesAndForwarderJson) {
  const std::string input =
      "# frames captured on site\n"
      "40DA1B0126\r\n"
      "\n"
      "{\"rxpk\":[{\"tmst\":1,\"data\":\"QNobASY=\"},{\"data\":\"AAE=\"},{\"tmst\":3}]}\n"
      "{\"stat\":{\"rxnb\":2}}\n"
      "JSON up: {\"rxpk\":[{\"data\":\"IIPG\"}]}\n"
      "{\"txpk\":{\"data\":\"YA==\"}}\n"
      "{\"rxpk\":[{\"data\":\"QNob\"}\n"
      "not a frame\n"
      "{\"rxpk\":[{\"data\":\"\\u0051NobASY=\"}]}";
  const std::vector<InputFrame> frames = read_frame_input(input);
  struct Want {
    int line;
    InputFault fault;
    const char* hex;
  };
  const Want want[] = {
      {2, InputFault::None, "40DA1B0126"},
      {4, InputFault::None, "40DA1B0126"},
      {4, InputFault::None, "0001"},
      {6, InputFault::None, "2083C6"},
      {7, InputFault::None, "60"},
      {8, InputFault::BadJson, ""},
      {9, InputFault::NotAFrame, ""},
      {10, InputFault::None, "40DA1B0126"},
  };
  ASSERT_EQ(frames.size(), std::size(want));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].line, want[i].line);
    EXPECT_EQ(frames[i].fault, want[i].fault);
    EXPECT_EQ(hex_text(frames[i].bytes), want[i].hex);
  }
  EXPECT_EQ(frames[0].text, "40DA1B0126");
  EXPECT_EQ(frames[1].text, "QNobASY=");
}

TEST(FrameInput, DeeplyNestedJsonIsRefusedNotFollowed) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const auto frames = read_frame_input("{\"rxpk\":" + deep + "}");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].fault, InputFault::BadJson);
}

TEST(FrameInput, TheForwarderLogOfTheVectors) {
  const auto frames = read_frame_input(test::read_text_file(test::frame_vectors_dir() / "demo_plant.log"));
  std::vector<std::string> got;
  for (const auto& f : frames) got.push_back(hex_text(f.bytes));
  const std::vector<std::string> want = {
      test::frame_vector("abp_up_two_rules").at("phy"),  test::frame_vector("otaa_join_request").at("phy"),
      test::frame_vector("otaa_join_accept").at("phy"),  test::frame_vector("otaa_up").at("phy"),
      test::frame_vector("abp_confirmed_up_fopts").at("phy"), test::frame_vector("abp_up_wrong_key").at("phy")};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tq520::frames
