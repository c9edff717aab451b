#pragma once
// IPv4 addresses as the probe sends to them, and the loopback guard: with the
// environment variable TQ520_LOOPBACK_ONLY set (to anything but "" or "0") no address
// outside 127.0.0.0/8 is ever connected to, whatever the project or the command says.
// Tests and the bench set it so that a live plant can never be reached from them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq520::probe {

inline constexpr const char* kLoopbackOnlyVariable = "TQ520_LOOPBACK_ONLY";

// Whether the guard is on in this process (read at every call).
bool loopback_only();
// 127.0.0.0/8; the first octet in the most significant byte.
constexpr bool is_loopback(std::uint32_t address) { return (address >> 24) == 127; }
// False when the guard is on and the address lies outside loopback.
bool destination_allowed(std::uint32_t address);

// Four dot-separated decimal numbers 0 .. 255 with nothing else (no blanks, no signs, no
// other notations), or nothing.
std::optional<std::uint32_t> parse_ipv4(std::string_view text);
// The address in dotted decimal, the only form handed to the network library: it reads
// no octal or shortened forms into another address.
std::string ipv4_text(std::uint32_t address);

// A TCP destination.
struct Endpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool operator==(const Endpoint&) const = default;
  auto operator<=>(const Endpoint&) const = default;
};
// "ADDRESS:PORT" with the port 1 .. 65535, or nothing.
std::optional<Endpoint> parse_endpoint(std::string_view text);
std::string endpoint_text(const Endpoint& e);

}  // namespace tq520::probe
