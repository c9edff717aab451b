#include "core/update/Reachability.hpp"

#include <thread>

#include "core/util/IpAddress.hpp"
#include "core/util/TextUtil.hpp"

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
      const auto sliceStart = Clock::now();
      if (client.poll(timing.step) > 0) {
        result = 1;
        break;
      }
      // A client that has given up on the request (an error reply, a failed wait)
      // returns at once: the slice is slept out all the same, so the wait neither
      // spins nor pumps the window hundreds of times per attempt.
      if (const auto left = timing.step - (Clock::now() - sliceStart); left > Clock::duration::zero())
        std::this_thread::sleep_for(left);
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
