#pragma once
// An echo client for the tests of the update dialog: it answers at once, stays silent or
// fails, as told, and sends nothing anywhere; it insists on loopback addresses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "core/platform/Icmp.hpp"

namespace tq520::test {

class FakeEcho : public IcmpEchoClient {
 public:
  enum Act { Answer, Silent, Fail } act;
  int sends = 0;
  explicit FakeEcho(Act a) : act(a) {}
  bool send(const Ipv4Address& address, std::uint16_t, std::string_view, std::string& error) override {
    EXPECT_EQ(address[0], 127) << "only loopback addresses in tests";
    if (act == Fail) {
      error = "fake failure";
      return false;
    }
    ++sends;
    answered_ = false;
    return true;
  }
  std::size_t poll(std::chrono::milliseconds wait) override {
    if (act == Answer && !answered_) {
      answered_ = true;
      return 20;
    }
    std::this_thread::sleep_for(wait);
    return 0;
  }

 private:
  bool answered_ = false;
};

}  // namespace tq520::test
