#pragma once
// A small ICMP echo ("ping") client over IPv4: one request at a time, the reply
// awaited in short slices so the caller can keep its windows painted meanwhile.
// Addresses are numeric only; no name is ever looked up.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tq520 {

using Ipv4Address = std::array<std::uint8_t, 4>;  // first octet first

class IcmpEchoClient {
 public:
  virtual ~IcmpEchoClient() = default;

  // Sends one echo request carrying data to address. A request still pending is
  // dropped; a reply to it is never reported. On failure (no socket could be opened,
  // the send failed) returns false and says why in error.
  virtual bool send(const Ipv4Address& address, std::uint16_t sequence, std::string_view data,
                    std::string& error) = 0;

  // Waits at most wait for the reply to the last request. Returns the size in bytes of
  // the echo reply once it has come (always above 0), or 0 while none has come.
  // Replies from other hosts, to other requests and other ICMP messages are ignored.
  virtual std::size_t poll(std::chrono::milliseconds wait) = 0;
};

// The operating system's echo client.
std::unique_ptr<IcmpEchoClient> make_system_icmp_echo_client();

}  // namespace tq520
