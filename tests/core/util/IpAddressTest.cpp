/*
 * Tests Split_IP_Address, which splits a dotted text into four octet strings and reports whether
 * they form a valid address. A table covers accepted and rejected shapes. A second test shows that
 * a missing dot ends the split early and leaves the later outputs as they were.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/util/IpAddress.hpp"

using namespace tq520;

// Blanks around the text and around each dot are dropped, and leading zeros stay in the octet
// text. A value over 255, a sign, a letter or an empty part makes the call fail, yet the octets
// are still filled in. A fifth part stays joined to the fourth, so "1.2.3.4.5" gives "4.5".
TEST(SplitIpAddress, TableOfAddresses) {
  struct Case {
    const char* text;
    bool ok;
    std::array<const char*, 4> octets;
  } cases[] = {
      {"  192.168.2.205 \t", true, {"192", "168", "2", "205"}},
      {"10 . 0 .0. 1", true, {"10", "0", "0", "1"}},
      {"010.000.2.7", true, {"010", "000", "2", "7"}},
      {"0.0.0.0", true, {"0", "0", "0", "0"}},
      {"255.255.255.255", true, {"255", "255", "255", "255"}},
      {"192.168.2.256", false, {"192", "168", "2", "256"}},
      {"192.168.-1.5", false, {"192", "168", "-1", "5"}},
      {"192.168.x.5", false, {"192", "168", "x", "5"}},
      {"1.2.3.4.5", false, {"1", "2", "3", "4.5"}},
      {"1.2.3.", false, {"1", "2", "3", ""}},
      {"1..3.4", false, {"1", "", "3", "4"}},
  };
  for (const auto& c : cases) {
    std::string o[4];
    EXPECT_EQ(Split_IP_Address(c.text, o[0], o[1], o[2], o[3]), c.ok) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o[i], c.octets[i]) << c.text << " octet " << i;
  }
}

TEST(SplitIpAddress, MissingDotStopsEarlyWithOctetsFoundSoFar) {
  std::string a = "a", b = "b", c = "c", d = "d";
  EXPECT_FALSE(Split_IP_Address("192.168.2", a, b, c, d));
  EXPECT_EQ(a, "192");
  EXPECT_EQ(b, "168");
  EXPECT_EQ(c, "c");  // untouched
  EXPECT_EQ(d, "d");
  // An empty text fails too and writes nothing, so a still holds "192" from the previous call.
  EXPECT_FALSE(Split_IP_Address("", a, b, c, d));
  EXPECT_EQ(a, "192");
}
