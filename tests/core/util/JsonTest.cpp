// The JSON reader of the device lists: streams and arrays, escapes, line numbers of
// faults, and the limits that keep a hostile file from taking the program down.
#include <gtest/gtest.h>

#include "core/util/Json.hpp"

namespace tq520 {
namespace {

TEST(Json, ReadsAStreamOfValuesWithTheirLinesAndPaths) {
  const JsonStream s = parse_json_stream(
      "\xEF\xBB\xBF{\"ids\": {\"dev_eui\": \"70B3\"}, \"n\": -1.5e3, \"b\": false, \"z\": null}\n"
      "[1, {\"a\": [true]}]\n  \"x\"");
  ASSERT_TRUE(s.ok());
  ASSERT_EQ(s.values.size(), 3u);
  const JsonValue& first = s.values[0];
  EXPECT_EQ(first.path("ids.dev_eui")->text, "70B3");
  EXPECT_EQ(first.find("n")->text, "-1.5e3");
  EXPECT_EQ(first.find("n")->kind, JsonValue::Kind::Number);
  EXPECT_FALSE(first.find("b")->boolean);
  EXPECT_EQ(first.find("z")->kind, JsonValue::Kind::Null);
  EXPECT_EQ(first.path("ids.nothing"), nullptr);
  EXPECT_EQ(first.path("n.deeper"), nullptr);  // a number has no members
  EXPECT_EQ(s.values[1].line, 2);
  EXPECT_TRUE(s.values[1].items[1].find("a")->items[0].boolean);
  EXPECT_EQ(s.values[2].line, 3);
}

TEST(Json, DecodesEscapesAndSurrogatePairsToUtf8) {
  const JsonStream s = parse_json_stream(R"(["a\"b\\c\/\n\t", "\u00e8\u20ac", "\ud83d\ude00"])");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.values[0].items[0].text, "a\"b\\c/\n\t");
  EXPECT_EQ(s.values[0].items[1].text, "\xC3\xA8\xE2\x82\xAC");
  EXPECT_EQ(s.values[0].items[2].text, "\xF0\x9F\x98\x80");
}

TEST(Json, NamesTheFaultAndItsLine) {
  struct Case {
    const char* text;
    JsonFault fault;
    int line;
  } cases[] = {
      {"{\"a\": 1,\n \"b\" 2}", JsonFault::BadCharacter, 2},
      {"[1, 2,\n", JsonFault::UnexpectedEnd, 2},
      {"{\"a\": \"open", JsonFault::UnexpectedEnd, 1},
      {"[\"tab\there\"]", JsonFault::BadString, 1},
      {"[\"\\x\"]", JsonFault::BadString, 1},
      {"[\"\\udc00\"]", JsonFault::BadString, 1},  // a low surrogate alone
      {"\n\n[01]", JsonFault::BadCharacter, 3},    // a leading zero ends the number
      {"[1.]", JsonFault::BadNumber, 1},
      {"[-]", JsonFault::BadNumber, 1},
      {"[tru]", JsonFault::BadCharacter, 1},
      {"[tr", JsonFault::UnexpectedEnd, 1},
      {"{\"a\": \"\xFF\"}", JsonFault::NotUtf8, 1},
      {"{} // comment", JsonFault::BadCharacter, 1},
  };
  for (const Case& c : cases) {
    const JsonStream s = parse_json_stream(c.text);
    EXPECT_EQ(s.fault, c.fault) << c.text;
    EXPECT_EQ(s.faultLine, c.line) << c.text;
  }
}

TEST(Json, DeepNestingIsAFaultNotACrash) {
  const std::string deep(100000, '[');
  const JsonStream s = parse_json_stream(deep);
  EXPECT_EQ(s.fault, JsonFault::TooDeep);
  EXPECT_TRUE(parse_json_stream(std::string(60, '[') + std::string(60, ']')).ok());
}

TEST(Json, QuotedTextReadsBackAsItWas) {
  const std::string text = "say \"hi\"\\ \n\r\t\b\f\x01\x7f \xC3\xA8";
  const JsonStream s = parse_json_stream(json_quote(text));
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.values[0].text, text);
  // Every character below 32 and DEL stands escaped, so no output holds a raw control
  // character a terminal would act on; other bytes (UTF-8) stay as they are.
  EXPECT_EQ(json_quote(text), "\"say \\\"hi\\\"\\\\ \\n\\r\\t\\b\\f\\u0001\\u007f \xC3\xA8\"");
  EXPECT_EQ(json_quote("\x1f"), "\"\\u001f\"");
}

}  // namespace
}  // namespace tq520
