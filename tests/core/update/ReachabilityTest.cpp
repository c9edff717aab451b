#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/Icmp.hpp"
#include "core/update/Reachability.hpp"

using namespace std::chrono_literals;
using namespace tq520;
using namespace tq520::update;
using Clock = std::chrono::steady_clock;

namespace {

// An echo client that plays a script: per request, answer, stay silent or fail.
class FakeEcho : public IcmpEchoClient {
 public:
  enum Act { Answer, Silent, Fail };
  std::deque<Act> script;  // when empty: `rest` for every further request
  Act rest = Silent;
  bool returnsAtOnce = false;  // a client that has given up on the request waits no more

  struct Sent {
    Ipv4Address address;
    std::uint16_t sequence;
    std::string data;
  };
  std::vector<Sent> sent;

  bool send(const Ipv4Address& address, std::uint16_t sequence, std::string_view data,
            std::string& error) override {
    Act act = rest;
    if (!script.empty()) {
      act = script.front();
      script.pop_front();
    }
    if (act == Fail) {
      error = "send failed";
      return false;
    }
    sent.push_back({address, sequence, std::string(data)});
    current_ = act;
    return true;
  }

  std::size_t poll(std::chrono::milliseconds wait) override {
    if (current_ == Answer) {
      current_ = Silent;
      return 8 + sent.back().data.size();
    }
    if (!returnsAtOnce) std::this_thread::sleep_for(wait);  // nothing comes: the wait passes
    return 0;
  }

 private:
  Act current_ = Silent;
};

const PingTiming kShort{40ms, 300ms, 10ms};

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

TEST(SendPing, DeviceThatAnswersEndsAfterTheSecondReply) {
  FakeEcho echo;
  echo.rest = FakeEcho::Answer;
  const auto start = Clock::now();
  const PingOutcome out = Send_Ping(echo, "127.0.0.1");
  EXPECT_LT(seconds_since(start), 1.0);
  EXPECT_TRUE(out.ok());
  EXPECT_EQ(out.ping_res, 1);
  EXPECT_EQ(out.replies, 2);
  ASSERT_EQ(echo.sent.size(), 2u);
  // Sequence number 0 and the host text as data, to the address the text names.
  EXPECT_EQ(echo.sent[0].sequence, 0);
  EXPECT_EQ(echo.sent[0].data, "127.0.0.1");
  EXPECT_EQ(echo.sent[0].address, (Ipv4Address{127, 0, 0, 1}));
  EXPECT_TRUE(ping_failure(out).message.empty());
}

TEST(SendPing, DeviceThatNeverAnswersIsNotFoundAfterTheTotalTime) {
  FakeEcho echo;
  int pumps = 0;
  const auto start = Clock::now();
  const PingOutcome out = Send_Ping(echo, "127.0.0.1", kShort, [&] {
    ++pumps;
    return true;
  });
  const double took = seconds_since(start);
  EXPECT_GT(took, 0.300);
  EXPECT_LT(took, 0.300 + 0.040 + 0.200);
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(out.ping_res, 2);
  // It keeps trying until the total time is used up: one attempt per 40 ms and a bit,
  // fewer when a loaded machine stretches each wait, but always more than one.
  EXPECT_GE(out.attempts, 2);
  EXPECT_GT(pumps, out.attempts) << "the window is pumped while each attempt waits";
  const PingFailure f = ping_failure(out);
  EXPECT_EQ(f.message.index, 1636);
  EXPECT_TRUE(f.warning);
}

// A client whose wait returns at once (the system reported an error for the request)
// must not turn the attempt into a busy loop that pumps the window without pause.
TEST(SendPing, ClientThatStopsWaitingEarlyDoesNotSpin) {
  FakeEcho echo;
  echo.returnsAtOnce = true;
  int pumps = 0;
  const auto start = Clock::now();
  const PingOutcome out = Send_Ping(echo, "127.0.0.1", kShort, [&] {
    ++pumps;
    return true;
  });
  EXPECT_GT(seconds_since(start), 0.300);
  EXPECT_EQ(out.ping_res, 2);
  EXPECT_EQ(ping_failure(out).message.index, 1636);
  // About one pump per 10 ms slice: (300 + 40) / 10, plus a slice per attempt.
  EXPECT_LE(pumps, 50);
}

TEST(SendPing, DeviceThatNeverAnswersAtTheRealTiming) {
  FakeEcho echo;
  const auto start = Clock::now();
  const PingOutcome out = Send_Ping(echo, "127.0.0.1");
  const double took = seconds_since(start);
  EXPECT_GT(took, 5.0);
  EXPECT_LT(took, 5.0 + 0.41 + 0.3);
  EXPECT_EQ(out.ping_res, 2);
  EXPECT_GE(out.attempts, 12);
  EXPECT_LE(out.attempts, 13);
  EXPECT_EQ(ping_failure(out).message.index, 1636);
}

// The last attempt decides; an error keeps the result of the attempt before it.
TEST(SendPing, OutcomeByScript) {
  using A = FakeEcho::Act;
  struct Case {
    const char* name;
    std::deque<A> script;
    A rest;
    bool ok;
    int pingRes;
    int message;  // 0: none
  };
  const std::vector<Case> cases = {
      {"answers late", {A::Silent, A::Silent}, A::Answer, true, 1, 0},
      {"answers once then falls silent", {A::Answer}, A::Silent, false, 2, 1636},
      {"first request fails", {}, A::Fail, false, 0, 1637},
      {"silent, then fails", {A::Silent}, A::Fail, false, 2, 1636},
      {"answers, then fails", {A::Answer}, A::Fail, false, 1, 1637},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEcho echo;
    echo.script = c.script;
    echo.rest = c.rest;
    const PingOutcome out = Send_Ping(echo, "127.0.0.1", kShort);
    EXPECT_EQ(out.ok(), c.ok);
    EXPECT_EQ(out.ping_res, c.pingRes);
    EXPECT_EQ(ping_failure(out).message.index, c.message == 0 ? -1 : c.message);
    if (c.message == 1637) {
      EXPECT_FALSE(ping_failure(out).warning);
    }
  }
}

// Texts the client cannot use are an error before anything is sent.
TEST(SendPing, AddressTextThatIsNoAddressSendsNothing) {
  for (const char* host : {"", "...", "127..0.1", "127.0.0", "127.0.0.1.1", "127.0.0.256",
                           "127.0.0.x", "localhost"}) {
    SCOPED_TRACE(host);
    FakeEcho echo;
    echo.rest = FakeEcho::Answer;
    const PingOutcome out = Send_Ping(echo, host, kShort);
    EXPECT_TRUE(out.error);
    EXPECT_EQ(out.ping_res, 0);
    EXPECT_TRUE(echo.sent.empty());
    EXPECT_EQ(ping_failure(out).message.index, 1637);
  }
  Ipv4Address a{};
  ASSERT_TRUE(parse_ipv4_host("127.000.0.010", a));  // leading zeros are decimal
  EXPECT_EQ(a, (Ipv4Address{127, 0, 0, 10}));
}

TEST(SendPing, PumpThatAsksToStopCancelsWithoutMessage) {
  FakeEcho echo;
  const PingOutcome out = Send_Ping(echo, "127.0.0.1", PingTiming{}, [] { return false; });
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(out.attempts, 1);
  EXPECT_TRUE(ping_failure(out).message.empty());
}

// The one real echo of the suite, to the loopback address only.
TEST(SystemEchoClient, LoopbackAnswers) {
  auto echo = make_system_icmp_echo_client();
  std::string error;
  if (!echo->send(Ipv4Address{127, 0, 0, 1}, 0, "127.0.0.1", error))
    GTEST_SKIP() << "no ICMP socket on this machine: " << error;
  EXPECT_GT(echo->poll(1000ms), 8u);
  EXPECT_EQ(echo->poll(0ms), 0u) << "one request, one reply";

  const PingOutcome out = Send_Ping(*echo, "127.0.0.1");
  EXPECT_TRUE(out.ok()) << out.errorText;
  EXPECT_EQ(out.replies, 2);
}
