#include "core/update/Reachability.hpp"

#include "core/app/Common.hpp"
#include "core/app/TextUtil.hpp"

namespace tq520::update {

bool parse_ipv4_host(const std::string& host, Ipv4Address& address) {
  std::string octets[4];
  if (!Split_IP_Address(host, octets[0], octets[1], octets[2], octets[3])) return false;
  for (int i = 0; i < 4; ++i) {
    const auto value = parse_int32(octets[i]);
    if (!value || *value < 0 || *value > 255) return false;
    address[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*value);
  }
  return true;
}

PingOutcome Send_Ping(IcmpEchoClient& client, const std::string& host, const PingTiming& timing,
                      const std::function<bool()>& pump) {
  using Clock = std::chrono::steady_clock;
  PingOutcome out;
  const auto start = Clock::now();

  Ipv4Address address{};
  if (!parse_ipv4_host(host, address)) {
    out.error = true;
    out.errorText = "\"" + host + "\" is not an IPv4 address";
    return out;
  }

  do {
    const auto attemptStart = Clock::now();
    ++out.attempts;
    if (!client.send(address, 0, host, out.errorText)) {
      out.error = true;  // ping_res keeps the result of the attempt before
      return out;
    }
    int result = 0;
    while (result == 0) {
      if (client.poll(timing.step) > 0) {
        result = 1;
        break;
      }
      if (pump && !pump()) {
        out.cancelled = true;
        return out;
      }
      if (Clock::now() - attemptStart > timing.attempt) result = 2;
    }
    out.ping_res = result;
    if (result == 1) ++out.replies;
  } while (out.replies < 2 && Clock::now() - start <= timing.total);
  return out;
}

PingFailure ping_failure(const PingOutcome& outcome) {
  if (outcome.ok() || outcome.cancelled) return {};
  if (outcome.ping_res == 2) return {Message{kTextDeviceNotFound, {}}, true};
  return {Message{kTextCheckIpAddress, {}}, false};
}

}  // namespace tq520::update
