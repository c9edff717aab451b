/*
 * Implements the loopback guard, which reads its environment variable anew on each call. It also
 * parses and prints IPv4 addresses and endpoints in strict dotted decimal, with the first octet in
 * the most significant byte.
 */
#include "core/probe/Loopback.hpp"

#include <cstdlib>

namespace tq520::probe {

bool loopback_only() {
  const char* v = std::getenv(kLoopbackOnlyVariable);
  // An unset variable, an empty one or exactly "0" leaves the guard off; "00" or "false" turn it
  // on.
  return v && *v && std::string_view(v) != "0";
}

bool destination_allowed(std::uint32_t address) { return is_loopback(address) || !loopback_only(); }

namespace {

std::optional<std::uint32_t> decimal(std::string_view digits, std::uint32_t max) {
  // Five digits cap the value at 99999 before the max check, so the uint32 cannot overflow.
  // Leading zeros are read as decimal: "010" is 10.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (v > max) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::uint32_t> parse_ipv4(std::string_view text) {
  std::uint32_t value = 0;
  for (int part = 0; part < 4; ++part) {
    // The fourth part runs to the end of the text, so "1.2.3.4.5" fails because "4.5" is not a
    // decimal.
    const std::size_t dot = part < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    const auto octet = decimal(text.substr(0, dot), 255);
    if (!octet) return std::nullopt;
    value = (value << 8) | *octet;
    text = part < 3 ? text.substr(dot + 1) : std::string_view();
  }
  return value;
}

std::string ipv4_text(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
         std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
}

std::optional<Endpoint> parse_endpoint(std::string_view text) {
  // The last colon splits the address from the port, and a port of 0 is refused after parsing.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto address = parse_ipv4(text.substr(0, colon));
  const auto port = decimal(text.substr(colon + 1), 65535);
  if (!address || !port || *port == 0) return std::nullopt;
  return Endpoint{*address, static_cast<std::uint16_t>(*port)};
}

std::string endpoint_text(const Endpoint& e) { return ipv4_text(e.address) + ":" + std::to_string(e.port); }

}  // namespace tq520::probe
