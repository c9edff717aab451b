#pragma once
// Splitting a dotted IPv4 address, shared by the editors, the update dialog and the image
// compiler.
#include <string>
#include <string_view>

namespace tq520 {

// Splits a dotted IPv4 address into its four octet texts, each without blanks at both
// ends and otherwise as written (a leading zero stays). Returns true exactly when there
// are four parts and each is a whole number from 0 to 255. When a "." is missing the
// octets found so far are already filled in and the rest are left untouched.
bool Split_IP_Address(std::string_view text, std::string& ip1, std::string& ip2,
                      std::string& ip3, std::string& ip4);

}  // namespace tq520
