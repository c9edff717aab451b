#include <gtest/gtest.h>

#include <sstream>

#include "core/frames/FrameInput.hpp"
#include "core/frames/Vectors.hpp"

namespace tq520::frames {
namespace {

TEST(FrameInput, OneFrameTextInEachSpelling) {
  struct Case {
    const char* text;
    bool forwarder;
    InputFault fault;
    const char* hex;
  };
  const Case cases[] = {
      {"40DA1B0126", false, InputFault::None, "40DA1B0126"},
      {"  40 da 1b 01 26\r", false, InputFault::None, "40DA1B0126"},
      {"0x40DA1B0126", false, InputFault::None, "40DA1B0126"},
      {"QNobASY=", false, InputFault::None, "40DA1B0126"},
      {"QNobASY", false, InputFault::None, "40DA1B0126"},  // base64 without padding
      {"-_8=", false, InputFault::None, "FBFF"},           // the URL alphabet
      {"+/8=", false, InputFault::None, "FBFF"},
      // An odd number of hexadecimal digits is a mistyped hex frame, even where the
      // letters would also read as base64.
      {"40DA1B012", false, InputFault::OddHex, ""},
      {"ABC", false, InputFault::OddHex, ""},
      // The forwarder's data is base64, whatever its letters look like.
      {"ABCD", true, InputFault::None, "001083"},
      {"ABCD", false, InputFault::None, "ABCD"},
      {"40DA1B01*6", false, InputFault::NotAFrame, ""},
      {"Q", false, InputFault::NotAFrame, ""},  // one base64 character is no byte
      {"", false, InputFault::NotAFrame, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Bytes bytes;
    EXPECT_EQ(decode_frame(c.text, c.forwarder, bytes), c.fault);
    EXPECT_EQ(hex_text(bytes), c.hex);
  }
}

// What a line shows of itself can be printed on a terminal and put into JSON.
TEST(FrameInput, ShownTextHoldsNoControlByte) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"QNobASY=", "QNobASY="},
      {"a\x1B[2Jb\x07", "a\\x1B[2Jb\\x07"},
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // whole UTF-8 characters stay
      {"\xC2\x9B" "31m", "\\xC2\\x9B" "31m"},                    // a C1 control
      {"\xC3", "\\xC3"},                                          // a character cut off
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                        // a surrogate
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_text(c.in), c.out) << c.in;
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
      "{\"rxpk\":[{\"data\":\"\\u0051NobASY=\"}]}\n"
      "{\"rxpk\":[{\"data\":12}]}";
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
      {11, InputFault::DataNotText, ""},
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
  // A log that starts with a byte-order mark.
  const auto marked = read_frame_input("\xEF\xBB\xBF" "40DA1B0126\n");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].fault, InputFault::None);
}

// A log read a line at a time gives the frames of the whole text, and a line longer
// than any log line is read through as no frame.
TEST(FrameInput, LogReadALineAtATime) {
  const std::string log = "\xEF\xBB\xBF" "40DA1B0126\n# note\n" + std::string(kMaxLogLine + 10, 'A') +
                          "\n{\"rxpk\":[{\"data\":\"QNobASY=\"}]}";
  std::istringstream in(log);
  FrameLogReader reader(in);
  std::vector<InputFrame> frames;
  while (reader.next(frames)) {
  }
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].fault, InputFault::None);
  EXPECT_EQ(frames[1].line, 3);
  EXPECT_EQ(frames[1].fault, InputFault::NotAFrame);
  EXPECT_LT(frames[1].text.size(), 100u);
  EXPECT_EQ(frames[2].line, 4);
  EXPECT_EQ(hex_text(frames[2].bytes), "40DA1B0126");
  EXPECT_EQ(reader.bytesRead(), log.size());
  EXPECT_FALSE(looks_like_text(std::string("\xD4\xC3\xB2\xA1\0\0", 6)));
  EXPECT_TRUE(looks_like_text(log));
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
