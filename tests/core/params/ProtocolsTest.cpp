/*
 * Checks that Get_Protocol_Names reports one protocol, Modbus TCP Master, and clears the second
 * name.
 */
#include <gtest/gtest.h>

#include "core/params/Protocols.hpp"

using namespace tq520;

TEST(GetProtocolNames, OneProtocolWithAnAddress) {
  std::string first = "x", second = "y";
  EXPECT_EQ(Get_Protocol_Names(first, second), 1);
  EXPECT_EQ(first, "Modbus TCP Master");
  EXPECT_EQ(second, "");
}
