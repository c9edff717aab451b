#pragma once
// The reachability check of the update dialog: echo requests to the device until it
// has answered twice or the time is up. Qt-free; the dialog passes a pump that keeps
// its window painted between the short waits.
#include <chrono>
#include <functional>
#include <string>

#include "core/text/Message.hpp"
#include "core/platform/Icmp.hpp"

namespace tq520::update {

struct PingTiming {
  std::chrono::milliseconds attempt{400};  // wait for one reply at most this long
  std::chrono::milliseconds total{5000};   // start no new attempt after this much
  std::chrono::milliseconds step{10};      // slice of waiting between two pumps
};

struct PingOutcome {
  int ping_res = 0;  // last attempt: 0 none yet, 1 reply with data, 2 no reply (timeout)
  int replies = 0;
  int attempts = 0;
  bool error = false;      // the host text is not an address, or a request could not go out
  std::string errorText;   // why, for the log of a developer; the user sees text 1637
  bool cancelled = false;  // the pump asked to stop (the dialog was closed)
  bool ok() const { return !error && !cancelled && ping_res == 1; }
};

// Reads a host text as a dotted IPv4 address of four whole numbers from 0 to 255.
// Names are never looked up.
bool parse_ipv4_host(const std::string& host, Ipv4Address& address);

// Sends echo requests to host, sequence number 0, the host text itself as data, one
// at a time, each awaited at most timing.attempt; stops after the second reply or
// once more than timing.total has passed since the start. The check succeeds when the
// last attempt got a reply. pump runs between the waits; returning false cancels.
PingOutcome Send_Ping(IcmpEchoClient& client, const std::string& host,
                      const PingTiming& timing = {},
                      const std::function<bool()>& pump = {});

// What the user is told after a failed check: text 1636 "Device Not Found!" (a warning)
// when the last attempt went unanswered, otherwise text 1637 "Error!!! Check the Ip
// Address" (an error). Empty for a check that succeeded or was cancelled.
struct PingFailure {
  Message message;
  bool warning = false;
};
PingFailure ping_failure(const PingOutcome& outcome);

inline constexpr int kTextDeviceNotFound = 1636;
inline constexpr int kTextCheckIpAddress = 1637;

}  // namespace tq520::update
