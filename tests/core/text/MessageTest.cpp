#include <gtest/gtest.h>

#include "core/text/Message.hpp"

namespace tq520 {
namespace {

// Each %d or %s takes the next value in turn; a placeholder without a value, a lone % and
// any other %-sequence stand as they are.
TEST(FillText, PlaceholdersTakeTheValuesInTurn) {
  const struct {
    const char* text;
    std::initializer_list<std::string> values;
    const char* filled;
  } cases[] = {
      {"Row %d, column %s: bad", {"4", "Port"}, "Row 4, column Port: bad"},
      {"%d%s", {"1", "2"}, "12"},
      {"no placeholder", {"x"}, "no placeholder"},
      {"%%d percent", {"50"}, "%50 percent"},
      {"%d and %d", {"1"}, "1 and %d"},
      {"ends with %", {}, "ends with %"},
      {"100%x %d", {"7"}, "100%x 7"},
      {"%s", {"%d"}, "%d"},  // a value is never read for placeholders
      {"", {"1"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_text(c.text, c.values), c.filled) << c.text;
}

}  // namespace
}  // namespace tq520
