/*
 * Splits dotted IPv4 text into four octet strings and checks that each is a whole number from 0 to
 * 255.
 */
#include "core/util/IpAddress.hpp"

#include "core/util/TextUtil.hpp"

namespace tq520 {

namespace {
bool is_octet(std::string_view s) {
  const auto v = parse_int32(s);
  return v && *v >= 0 && *v <= 255;
}
}  // namespace

bool Split_IP_Address(std::string_view text, std::string& ip1, std::string& ip2,
                      std::string& ip3, std::string& ip4) {
  std::string_view s = trim_view(text);
  std::string* octets[3] = {&ip1, &ip2, &ip3};
  for (std::string* octet : octets) {
    const auto dot = s.find('.');
    if (dot == std::string_view::npos) return false;
    *octet = trim(s.substr(0, dot));
    s = trim_view(s.substr(dot + 1));
  }
  // Whatever follows the third dot becomes ip4, further dots included, so "1.2.3.4.5" fails the
  // check on ip4.
  ip4 = std::string(s);
  return is_octet(ip1) && is_octet(ip2) && is_octet(ip3) && is_octet(ip4);
}

}  // namespace tq520
