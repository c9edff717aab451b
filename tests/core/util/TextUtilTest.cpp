#include <gtest/gtest.h>

#include "core/app/Message.hpp"
#include "core/util/TextUtil.hpp"

using namespace tq520;

TEST(ParseInt, AcceptsTrimmedSignedDigitsOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},        {" 42\t", 42},  {"+7", 7},       {"-1", -1},     {"", std::nullopt},
      {"  ", std::nullopt}, {"+", std::nullopt}, {"1 2", std::nullopt}, {"0x10", std::nullopt},
      {"12a", std::nullopt}, {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_int64(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseInt, Int32RejectsValuesBeyond32Bits) {
  EXPECT_EQ(parse_int32("2147483647"), 2147483647);
  EXPECT_EQ(parse_int32("-2147483648"), INT32_MIN);
  EXPECT_EQ(parse_int32("2147483648"), std::nullopt);
}

TEST(Trim, RemovesControlCharactersAndSpaces) {
  EXPECT_EQ(trim("\r\n\t a b \x01"), "a b");
  EXPECT_EQ(trim("   "), "");
}

TEST(FormatMessage, FillsPlaceholdersInOrder) {
  EXPECT_EQ(format_message("Error Device %d, Rule %d!!", {3, 12}), "Error Device 3, Rule 12!!");
  EXPECT_EQ(format_message("no args %d", {}), "no args %d");
}
