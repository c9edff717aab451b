// The probe without a network: the plan of a project's requests, and runs through fake
// connections on a fake clock (the guard, the pace, cancel, connections kept and
// dropped), and the words of the report.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "core/util/Json.hpp"
#include "core/probe/Probe.hpp"
#include "core/probe/ProbeText.hpp"
#include "core/text/TextTable.hpp"
#include "core/probe/ProbeFixtures.hpp"

namespace tq520::probe {
namespace {

using namespace std::chrono_literals;
using test::probe_project;
using test::probe_read_row;
using test::probe_write_row;

// The English texts are filled once, on first use, by the static's initializer and then shared by
// every test.
const TextTable& english() {
  static const TextTable t = [] {
    TextTable texts;
    Fill_English_Texts(texts);
    return texts;
  }();
  return t;
}

class ProbeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { test::guard_loopback(); }
};
// gtest takes ownership of the environment. Registering it from a namespace-scope initializer
// happens before main runs the tests.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ProbeEnvironment);

// ---- Addresses and the guard ----------------------------------------------------------

TEST(ProbeAddress, ParsesOnlyPlainDottedDecimal) {
  const struct {
    const char* text;
    std::optional<std::uint32_t> value;
  } cases[] = {
      {"127.0.0.1", 0x7F000001u},      {"192.168.2.205", 0xC0A802CDu}, {"0.0.0.0", 0u},
      {"255.255.255.255", 0xFFFFFFFFu}, {"127.1", std::nullopt},        {"127.0.0.1.", std::nullopt},
      {"127.0.0.256", std::nullopt},    {" 127.0.0.1", std::nullopt},    {"0x7f.0.0.1", std::nullopt},
      {"127.0.0.-1", std::nullopt},     {"", std::nullopt},              {"1..2.3", std::nullopt},
      {"127.000000.0.1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_ipv4(c.text), c.value) << c.text;
  // Leading zeros are decimal, and the address handed on is written without them: a
  // library reading "010" as octal never sees it.
  ASSERT_EQ(parse_ipv4("010.0.0.1"), 0x0A000001u);
  EXPECT_EQ(ipv4_text(*parse_ipv4("010.0.0.1")), "10.0.0.1");
  EXPECT_EQ(parse_endpoint("127.0.0.1:1502"), (Endpoint{0x7F000001u, 1502}));
  // Each of these fails: no port, port 0, port 65536, a host name instead of an address, an empty
  // port, and an empty address.
  for (const char* bad : {"127.0.0.1", "127.0.0.1:0", "127.0.0.1:65536", "localhost:502", "127.0.0.1:", ":502"})
    EXPECT_EQ(parse_endpoint(bad), std::nullopt) << bad;
}

TEST(ProbeAddress, GuardAllowsOnlyLoopbackWhileSet) {
  // Relies on ProbeEnvironment having set the variable.
  ASSERT_TRUE(loopback_only());
  EXPECT_TRUE(destination_allowed(0x7F000001u));
  EXPECT_TRUE(destination_allowed(0x7FFFFFFEu));
  EXPECT_FALSE(destination_allowed(0xC0A802CDu));
  EXPECT_FALSE(destination_allowed(0x80000001u));
  EXPECT_FALSE(destination_allowed(0u));
  // The guard is set again however the test ends: the tests after it rely on it.
  struct Restore {
    // Runs even when an ASSERT leaves the test early.
    ~Restore() { test::guard_loopback(); }
  } restore;
  for (const char* on : {"1", "yes"}) {
    test::set_environment(kLoopbackOnlyVariable, on);
    EXPECT_TRUE(loopback_only()) << on;
  }
  // An empty value unsets the variable through set_environment, which reads the same as "0".
  for (const char* off : {"0", ""}) {
    test::set_environment(kLoopbackOnlyVariable, off);
    EXPECT_FALSE(loopback_only()) << off;
  }
  EXPECT_TRUE(destination_allowed(0xC0A802CDu));
  test::guard_loopback();
  EXPECT_FALSE(destination_allowed(0xC0A802CDu));
}

// ---- The plan -------------------------------------------------------------------------

TEST(ProbePlan, TakesTheCompilersRowsAndReadsBackTheWrites) {
  test::TempDir dir;
  const auto project = probe_project(
      dir,
      probe_read_row("Type=\"Coil Status\" Address=\"10\" NPoint=\"20\" Position=\"4\" Bit=\"3\" Mnemonic=\"Pumps\"") +
          probe_read_row("Enable=\"N\"") +
          probe_read_row("Type=\"Input Register\" IP_Address=\"127.0.0.2\" Port=\"1502\" Slave_ID=\"7\" "
                         "NPoint=\"3\" Position=\"100\" Swap=\"Y\" SwapWord=\"y\""),
      probe_write_row("Type=\"Coil Status\" NPoint=\"1\" Address=\"5\" Position=\"200\" Bit=\"0\"") +
          probe_write_row("NPoint=\"4\" Address=\"40\" Position=\"300\" Mnemonic=\"Setpoints\""));
  const ProbePlan plan = plan_project_probe(project);
  ASSERT_TRUE(plan.ok()) << plan.error;
  ASSERT_EQ(plan.requests.size(), 4u);
  const ProbeRequest& coils = plan.requests[0];
  EXPECT_FALSE(coils.write);
  EXPECT_EQ(coils.row, 1);
  EXPECT_EQ(coils.mnemonic, "Pumps");
  EXPECT_EQ(coils.read, ReadFunction::CoilStatus);
  EXPECT_EQ(coils.address, 10);
  EXPECT_EQ(coils.points, 20);
  // firstBit is Position * 8 + Bit: 4 * 8 + 3 = 35. With 20 coils, one bit each, lastBit is 35 +
  // 19 = 54.
  EXPECT_EQ(coils.firstBit, 4 * 8 + 3);
  EXPECT_EQ(coils.lastBit, 4 * 8 + 3 + 19);
  const ProbeRequest& inputs = plan.requests[1];  // row 2 is disabled
  EXPECT_EQ(inputs.row, 3);
  EXPECT_EQ(inputs.slave, (Endpoint{0x7F000002u, 1502}));
  EXPECT_EQ(inputs.slaveId, 7);
  EXPECT_EQ(inputs.read, ReadFunction::InputRegister);
  EXPECT_TRUE(inputs.swap);
  EXPECT_TRUE(inputs.swapWord);
  // Bit is empty here, so the start bit is 0: 100 * 8 = 800. Three registers are 6 bytes, bytes
  // 100..105, so the last bit is 105 * 8 + 7 = 847.
  EXPECT_EQ(inputs.firstBit, 800);
  EXPECT_EQ(inputs.lastBit, 105 * 8 + 7);
  // A write of one coil (function 5) is read back as Coil Status, of registers (16) as
  // Holding Register; same address and count.
  const ProbeRequest& coil = plan.requests[2];
  EXPECT_TRUE(coil.write);
  EXPECT_EQ(coil.function, 5);
  EXPECT_EQ(coil.read, ReadFunction::CoilStatus);
  EXPECT_EQ(coil.address, 5);
  const ProbeRequest& setpoints = plan.requests[3];
  // The row counts within the write list, so the second write row is row 2.
  EXPECT_EQ(setpoints.row, 2);
  EXPECT_EQ(setpoints.function, 16);
  EXPECT_EQ(setpoints.read, ReadFunction::HoldingRegister);
  EXPECT_EQ(setpoints.points, 4);
  EXPECT_EQ(plan.slaveCount(), 2);

  // keep_slave works on a copy, so plan keeps all four requests.
  ProbePlan only = plan;
  keep_slave(only, 0x7F000002u);
  ASSERT_EQ(only.requests.size(), 1u);
  EXPECT_EQ(only.requests[0].row, 3);
}

TEST(ProbePlan, RequestsTheGatewayCouldNotSendAreMarkedUnsendable) {
  const struct {
    const char* name;
    bool write;
    const char* attrs;
    Unsendable expected;
  } cases[] = {
      {"type with a blank", false, "Type=\" Coil Status\"", Unsendable::NoType},
      {"write type in the read list", false, "Type=\"Holding Registers\"", Unsendable::NoType},
      {"read type in the write list", true, "Type=\"Input Register\"", Unsendable::NoType},
      {"126 registers", false, "NPoint=\"126\"", Unsendable::PointsOutOfRange},
      {"2001 statuses", false, "Type=\"Input Status\" NPoint=\"2001\" Bit=\"0\"", Unsendable::PointsOutOfRange},
      {"no points", false, "NPoint=\"0\"", Unsendable::PointsOutOfRange},
      {"slave 0", false, "Slave_ID=\"0\"", Unsendable::SlaveIdOutOfRange},
      {"slave 248", true, "Slave_ID=\"248\"", Unsendable::SlaveIdOutOfRange},
      {"125 registers", false, "NPoint=\"125\"", Unsendable::None},
      {"2000 coils", false, "Type=\"COIL STATUS\" NPoint=\"2000\" Bit=\"0\"", Unsendable::None},
  };
  // Each case gets its own folder and a one-row file, in the list the case names.
  for (const auto& c : cases) {
    test::TempDir dir;
    const auto project =
        probe_project(dir, c.write ? "" : probe_read_row(c.attrs), c.write ? probe_write_row(c.attrs) : "");
    const ProbePlan plan = plan_project_probe(project);
    ASSERT_TRUE(plan.ok()) << c.name << ": " << plan.error;
    ASSERT_EQ(plan.requests.size(), 1u) << c.name;
    EXPECT_EQ(plan.requests[0].unsendable, c.expected) << c.name;
  }
}

TEST(ProbePlan, AFileTheCompilerRefusesCannotBeProbed) {
  test::TempDir dir;
  // "192.168.1" has only three parts.
  const auto project = probe_project(dir, probe_read_row("IP_Address=\"192.168.1\""), "");
  const ProbePlan plan = plan_project_probe(project);
  EXPECT_FALSE(plan.ok());
  EXPECT_NE(plan.error.find("IP_Address"), std::string::npos) << plan.error;
  EXPECT_TRUE(plan.requests.empty());
  EXPECT_FALSE(plan_project_probe(dir.path() / "missing").ok());
}

// ---- Runs through fakes ---------------------------------------------------------------

// What the fakes saw, in order: "connect A:P", "read F unit address points", "close".
struct Wire {
  // The run thread adds events while a canceller thread counts them, so both go through the mutex.
  std::mutex mutex;
  std::vector<std::string> events;
  void add(std::string e) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(e));
  }
  int count(const std::string& prefix) {
    std::lock_guard lock(mutex);
    int n = 0;
    // rfind(prefix, 0) == 0 is a starts-with test.
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }
};

// A slave per endpoint: how it answers connections and reads.
struct FakeSlave {
  LinkFault connectFault = LinkFault::None;
  std::vector<LinkAnswer> answers;  // one per read, in turn; values 1, 2, ... after them
  bool blockReads = false;          // a read waits until interrupted
};

class FakeLink final : public ModbusLink {
 public:
  FakeLink(Wire& wire, std::map<Endpoint, FakeSlave>& slaves) : wire_(wire), slaves_(slaves) {}
  // slaves_[e] inserts a default FakeSlave for an endpoint the test did not set up, so such a
  // slave connects without a fault.
  LinkAnswer connect(const Endpoint& e, std::chrono::milliseconds) override {
    wire_.add("connect " + endpoint_text(e));
    endpoint_ = e;
    LinkAnswer a;
    a.fault = slaves_[e].connectFault;
    return a;
  }
  // The function is written as the enum's number, which matches the Modbus code: "read 3 1 0 2" is
  // function 3, unit 1, address 0, 2 points.
  LinkAnswer read(ReadFunction f, std::uint8_t unit, std::uint16_t address, std::uint16_t points) override {
    wire_.add("read " + std::to_string(static_cast<int>(f)) + " " + std::to_string(unit) + " " +
              std::to_string(address) + " " + std::to_string(points));
    // Reads go to the slave of the last connect on this link.
    FakeSlave& s = slaves_[endpoint_];
    // Blocks until interrupt() is called from another thread. Once interrupted_ is set, later
    // blocking reads on this link return at once.
    if (s.blockReads) {
      std::unique_lock lock(mutex_);
      interrupted_cv_.wait(lock, [&] { return interrupted_; });
      return {LinkFault::Interrupted, 0, {}, {}};
    }
    // Queued answers are used front first, one per read.
    if (!s.answers.empty()) {
      LinkAnswer a = s.answers.front();
      s.answers.erase(s.answers.begin());
      return a;
    }
    // Once the queue is empty, a read of n points answers 1..n. For 2 points that is {1, 2}, as
    // the timeout test checks.
    LinkAnswer a;
    for (int i = 0; i < points; ++i) a.values.push_back(static_cast<std::uint16_t>(i + 1));
    return a;
  }
  void close() override { wire_.add("close"); }
  // The flag is set under the same mutex the reader waits on, so a wake-up cannot be missed
  // between its check and its wait.
  void interrupt() override {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    interrupted_cv_.notify_all();
  }

 private:
  Wire& wire_;
  std::map<Endpoint, FakeSlave>& slaves_;
  Endpoint endpoint_;
  std::mutex mutex_;
  std::condition_variable interrupted_cv_;
  bool interrupted_ = false;
};

// Time that passes only when the run waits; every wait is recorded.
class FakeClock final : public ProbeClock {
 public:
  // Every call to now() appends the current fake time to sends. The pace test reads these entries
  // as the send times.
  explicit FakeClock(std::vector<time_point>* sends) : sends_(sends) {}
  time_point now() override {
    sends_->push_back(now_);
    return now_;
  }
  // A wait never sleeps: time jumps to t, or stays put if t is already past. After wake() every
  // wait returns false at once.
  bool wait_until(time_point t) override {
    if (woken_) return false;
    now_ = std::max(now_, t);
    return true;
  }
  // woken_ is atomic because cancel may call wake() from another thread.
  void wake() override { woken_ = true; }

 private:
  std::vector<time_point>* sends_;
  time_point now_{};
  std::atomic<bool> woken_{false};
};

// function mirrors the read's enum value, so the plain read code is used. Address defaults to 0
// and slave ID to 1.
ProbeRequest request(std::uint32_t address, std::uint16_t port, ReadFunction f = ReadFunction::HoldingRegister,
                     std::uint16_t points = 2) {
  ProbeRequest r;
  r.slave = {address, port};
  r.slaveId = 1;
  r.read = f;
  r.function = static_cast<std::uint8_t>(f);
  r.points = points;
  return r;
}

constexpr std::uint32_t kLocal = 0x7F000001u, kLocal2 = 0x7F000002u, kPlant = 0xC0A802CDu;

// Wire, slaves and sends are shared by every link and by the clock, so a FakeRun must outlive the
// runs it makes.
struct FakeRun {
  Wire wire;
  std::map<Endpoint, FakeSlave> slaves;
  std::vector<ProbeClock::time_point> sends;
  int linksMade = 0;

  // Each call of the factory makes a new FakeLink over the same wire and slaves and counts it in
  // linksMade.
  std::unique_ptr<ProbeRun> make(std::vector<ProbeRequest> requests, ProbeOptions options = {}) {
    ProbePlan plan;
    plan.requests = std::move(requests);
    return std::make_unique<ProbeRun>(
        std::move(plan), options,
        [this] {
          ++linksMade;
          return std::make_unique<FakeLink>(wire, slaves);
        },
        std::make_unique<FakeClock>(&sends));
  }
};

TEST(ProbeRun, GuardRefusesOutsideLoopbackBeforeAnyConnection) {
  FakeRun f;
  auto run = f.make({request(kPlant, 502), request(kLocal, 1502), request(0x0A000001u, 502)});
  run->run();
  EXPECT_EQ(run->results()[0].verdict, Verdict::NotAllowed);
  EXPECT_EQ(run->results()[1].verdict, Verdict::Answered);
  EXPECT_EQ(run->results()[2].verdict, Verdict::NotAllowed);
  // Only the loopback request reaches the wire. Its connection is closed once, at the end of the
  // run.
  EXPECT_EQ(f.wire.events, (std::vector<std::string>{"connect 127.0.0.1:1502", "read 3 1 0 2", "close"}));
  // The two refused requests made no link.
  EXPECT_EQ(f.linksMade, 1);

  // A redirect to loopback sends the plant's requests there instead; one to the plant is
  // refused like the plant itself.
  FakeRun redirected;
  ProbeOptions options;
  options.redirect = Endpoint{kLocal, 1502};
  auto bench = redirected.make({request(kPlant, 502), request(kPlant, 503)}, options);
  bench->run();
  EXPECT_EQ(bench->results()[0].verdict, Verdict::Answered);
  EXPECT_EQ(bench->results()[1].verdict, Verdict::Answered);
  // Both plant endpoints, ports 502 and 503, map to the one redirect and share one connection.
  EXPECT_EQ(redirected.wire.count("connect 127.0.0.1:1502"), 1);
  FakeRun away;
  // A redirect to a plant address is checked like any destination and refused before a connect.
  options.redirect = Endpoint{kPlant, 502};
  auto refused = away.make({request(kLocal, 502)}, options);
  refused->run();
  EXPECT_EQ(refused->results()[0].verdict, Verdict::NotAllowed);
  EXPECT_TRUE(away.wire.events.empty());
}

TEST(ProbeRun, RequestsAreSentOneAtATimeAtMostTenASecond) {
  FakeRun f;
  f.slaves[{kLocal2, 502}].connectFault = LinkFault::Refused;
  std::vector<ProbeRequest> requests;
  // With the insert below, the order is L2, L, unsendable, L2, L, L2, L. That gives 4 sends: L2's
  // first connect and the three reads from 127.0.0.1.
  for (int i = 0; i < 6; ++i) requests.push_back(request(i % 2 ? kLocal : kLocal2, 502));
  ProbeRequest unsendable = request(kLocal, 502);
  unsendable.unsendable = Unsendable::NoType;
  requests.insert(requests.begin() + 2, unsendable);
  auto run = f.make(requests);
  run->run();
  // Every request that reached the network (the refused slave's first, not its later
  // ones; the unsendable one not at all) started 100 ms or more after the one before.
  ASSERT_EQ(f.sends.size(), 4u);
  // The fake clock advances only through the run's waits, so these gaps come from the pace alone.
  for (std::size_t i = 1; i < f.sends.size(); ++i) EXPECT_GE(f.sends[i] - f.sends[i - 1], 100ms) << i;
  EXPECT_EQ(f.wire.count("connect 127.0.0.2:502"), 1);
  EXPECT_EQ(f.wire.count("read"), 3);
}

TEST(ProbeRun, AFailedConnectionIsNotTriedAgainAndAFaultOpensANewOne) {
  FakeRun f;
  f.slaves[{kLocal2, 502}].connectFault = LinkFault::ConnectTimeout;
  LinkAnswer timeout;
  timeout.fault = LinkFault::Timeout;
  LinkAnswer exception;
  exception.fault = LinkFault::Exception;
  exception.exception = 2;
  f.slaves[{kLocal, 502}].answers = {exception, timeout};
  auto run = f.make({request(kLocal2, 502), request(kLocal, 502), request(kLocal2, 502), request(kLocal, 502),
                     request(kLocal, 502)});
  run->run();
  const auto& r = run->results();
  EXPECT_EQ(r[0].verdict, Verdict::ConnectFailed);
  EXPECT_FALSE(r[0].notRetried);
  EXPECT_EQ(r[1].verdict, Verdict::Exception);
  EXPECT_EQ(r[1].exception, 2);
  EXPECT_EQ(r[2].verdict, Verdict::ConnectFailed);
  EXPECT_TRUE(r[2].notRetried);
  EXPECT_EQ(r[3].verdict, Verdict::Timeout);
  EXPECT_EQ(r[4].verdict, Verdict::Answered);
  EXPECT_EQ(r[4].values, (std::vector<std::uint16_t>{1, 2}));
  // An exception keeps the connection; a timeout closes it and the next request opens
  // another.
  EXPECT_EQ(f.wire.events,
            (std::vector<std::string>{"connect 127.0.0.2:502", "connect 127.0.0.1:502", "read 3 1 0 2",
                                      "read 3 1 0 2", "close", "connect 127.0.0.1:502", "read 3 1 0 2", "close",
                                      "close"}));
  // noAnswer is 3: the two failed connections and the timeout.
  const ProbeCounts c = count_results(r);
  EXPECT_EQ(c.answered, 1);
  EXPECT_EQ(c.exceptions, 1);
  EXPECT_EQ(c.noAnswer, 3);
  EXPECT_FALSE(c.allAnswered());
}

TEST(ProbeRun, CancelEndsTheWaitInProgressAndSendsNothingMore) {
  FakeRun f;
  // The first read blocks until the run's cancel interrupts the link.
  f.slaves[{kLocal, 502}].blockReads = true;
  auto run = f.make({request(kLocal, 502), request(kLocal, 502), request(kLocal2, 502)});
  // Cancels from another thread once the first read is on the wire, so the cancel lands during the
  // wait.
  std::thread canceller([&] {
    while (f.wire.count("read") == 0) std::this_thread::sleep_for(1ms);
    run->cancel();
  });
  run->run();
  canceller.join();
  // The interrupted request and the two not yet sent are all Cancelled.
  for (const ProbeResult& r : run->results()) EXPECT_EQ(r.verdict, Verdict::Cancelled);
  EXPECT_EQ(f.wire.count("read"), 1);
  EXPECT_EQ(f.wire.count("connect"), 1);
  EXPECT_EQ(count_results(run->results()).cancelled, 3);

  // A cancel from the report of one request stops the run there.
  FakeRun g;
  auto second = g.make({request(kLocal, 502), request(kLocal, 502)});
  // The callback runs after each result. A cancel there leaves result 0 answered and stops request
  // 1 before it is sent.
  second->run([&](std::size_t i, const ProbeResult&) {
    if (i == 0) second->cancel();
  });
  EXPECT_EQ(second->results()[0].verdict, Verdict::Answered);
  EXPECT_EQ(second->results()[1].verdict, Verdict::Cancelled);
  EXPECT_EQ(g.wire.count("read"), 1);
}

// ---- Words ----------------------------------------------------------------------------

TEST(ProbeText, ValuesPlacesAndVerdictsInWords) {
  // Position 10 with start bit 0 gives firstBit 80. Three registers are 6 bytes, bytes 10..15, so
  // lastBit is 15 * 8 + 7 = 127.
  ProbeRequest regs = request(kLocal, 502, ReadFunction::HoldingRegister, 3);
  regs.row = 4;
  regs.mnemonic = "Pump";
  regs.position = 10;
  regs.firstBit = 80;
  regs.lastBit = 15 * 8 + 7;
  regs.swap = true;
  ProbeResult answered;
  answered.verdict = Verdict::Answered;
  answered.values = {0x1000, 0x00AB, 0xFFFF};
  const std::string details = request_details(english(), regs, answered, {});
  EXPECT_EQ(details,
            "Modbus Read, row 4 \"Pump\"\n"
            "127.0.0.1:502, Slave ID 1, Holding Register (function 3), Address 0, 3 points\n"
            "answered\n"
            "Registers (hexadecimal): 1000 00AB FFFF\n"
            "Lands in the data memory at bytes 10..15 (Position 10, Start Bit 0)\n"
            "Swap: yes   Swap Word: no");

  // A write of coils (function 15) is shown as read back with function 1.
  ProbeRequest coils = request(kLocal, 502, ReadFunction::CoilStatus, 10);
  coils.write = true;
  coils.function = 15;
  ProbeResult bits;
  bits.verdict = Verdict::Answered;
  bits.values = {1, 0, 0, 1, 0, 0, 1, 0, 1, 1};
  // Bits are printed first point first, in groups of eight: 10010010 then 11.
  EXPECT_EQ(values_text(english(), coils, bits), "Statuses (first point first): 10010010 11");
  EXPECT_NE(request_text(english(), coils).find("read back with function 1 in place of function 15: nothing is written"),
            std::string::npos);

  const struct {
    Verdict verdict;
    int exception;
    const char* text;
  } verdicts[] = {
      {Verdict::Exception, 2, "exception 2: illegal data address"},
      {Verdict::Exception, 11, "exception 11: gateway target device failed to respond"},
      {Verdict::Exception, 9, "exception 9: unknown exception"},
      {Verdict::Timeout, 0, "no answer within 1000 ms"},
      {Verdict::Refused, 0, "connection refused"},
      {Verdict::Closed, 0, "the connection ended before the whole answer"},
      {Verdict::NotAllowed, 0, "not sent: TQ520_LOOPBACK_ONLY=1 allows only addresses 127.0.0.0/8"},
  };
  // Options are default-constructed, and the timeout text then says 1000 ms. Exception 9 has no
  // name of its own.
  for (const auto& v : verdicts) {
    ProbeResult r;
    r.verdict = v.verdict;
    r.exception = v.exception;
    EXPECT_EQ(verdict_text(english(), r, {}), v.text);
  }
}

TEST(ProbeText, JsonReportHoldsEveryRequestWithItsVerdictAndValues) {
  ProbePlan plan;
  plan.requests = {request(kLocal, 502), request(kLocal2, 1502, ReadFunction::InputStatus, 3)};
  // The quotes must survive the JSON writer and parser unchanged.
  plan.requests[1].mnemonic = "Doors \"east\"";
  std::vector<ProbeResult> results(2);
  results[0].verdict = Verdict::Answered;
  results[0].values = {4096, 7};
  results[0].sentTo = {kLocal, 502};
  results[1].verdict = Verdict::Exception;
  results[1].exception = 2;
  ProbeOptions options;
  // The redirect appears once, in the plan section, as text.
  options.redirect = Endpoint{kLocal, 1502};
  const JsonStream json = parse_json_stream(report_json(english(), plan, results, options));
  ASSERT_TRUE(json.ok());
  ASSERT_EQ(json.values.size(), 1u);
  const JsonValue& root = json.values[0];
  // Numbers are compared through their text: two requests, and two slaves at different addresses.
  EXPECT_EQ(root.path("plan.requests")->text, "2");
  EXPECT_EQ(root.path("plan.slaves")->text, "2");
  EXPECT_EQ(root.path("plan.redirect")->text, "127.0.0.1:1502");
  const JsonValue* requests = root.find("requests");
  ASSERT_TRUE(requests && requests->isArray());
  ASSERT_EQ(requests->items.size(), 2u);
  const JsonValue& first = requests->items[0];
  EXPECT_EQ(first.find("verdict")->text, "answered");
  ASSERT_EQ(first.find("values")->items.size(), 2u);
  EXPECT_EQ(first.find("values")->items[0].text, "4096");
  const JsonValue& second = requests->items[1];
  EXPECT_EQ(second.find("mnemonic")->text, "Doors \"east\"");
  EXPECT_EQ(second.find("exception")->text, "2");
  // The Input Status request was built with function 2, and that code is what is reported as sent.
  EXPECT_EQ(second.find("sent_function")->text, "2");
  EXPECT_EQ(second.find("text")->text, "exception 2: illegal data address");
  EXPECT_EQ(root.path("counts.answered")->text, "1");
  EXPECT_EQ(root.path("counts.exceptions")->text, "1");
}

}  // namespace
}  // namespace tq520::probe
