// The probe over libmodbus against real Modbus TCP servers that the tests start on
// 127.0.0.1: a libmodbus server in a thread and Debian's pymodbus server. Every address
// used is loopback, and TQ520_LOOPBACK_ONLY is set for the whole program.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <modbus.h>

#include "core/probe/LoopbackServers.hpp"
#include "core/probe/ProbeFixtures.hpp"
#include "core/probe/Probe.hpp"

namespace tq520::probe {
namespace {

using namespace std::chrono_literals;
using test::LibmodbusServer;
using test::probe_project;
using test::probe_read_row;
using test::probe_write_row;

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { test::guard_loopback(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

constexpr std::uint32_t kLocal = 0x7F000001u;

LinkFactory libmodbus_links() {
  return [] { return make_modbus_link(); };
}

// Runs the project's requests with the options (the real clock and libmodbus).
std::vector<ProbeResult> probe(const std::filesystem::path& project, ProbeOptions options = {}) {
  ProbePlan plan = plan_project_probe(project);
  EXPECT_TRUE(plan.ok()) << plan.error;
  ProbeRun run(std::move(plan), options, libmodbus_links());
  run.run();
  return run.results();
}

std::string at(std::uint16_t port) { return "IP_Address=\"127.0.0.1\" Port=\"" + std::to_string(port) + "\" "; }

// The four reads, and the values both servers hold there (registers: base + address).
struct Read {
  const char* type;
  int address, points;
};
const Read kReads[] = {{"Coil Status", 3, 10}, {"Input Status", 1, 9}, {"Holding Register", 5, 3},
                       {"Input Register", 97, 3}};

std::vector<std::uint16_t> expected(const Read& r, std::uint16_t holdingBase, std::uint16_t inputBase) {
  std::vector<std::uint16_t> v;
  for (int i = r.address; i < r.address + r.points; ++i) {
    const std::string type = r.type;
    if (type == "Coil Status") v.push_back(i % 3 == 0);
    else if (type == "Input Status") v.push_back(i % 2 == 1);
    else if (type == "Holding Register") v.push_back(static_cast<std::uint16_t>(holdingBase + i));
    else v.push_back(static_cast<std::uint16_t>(inputBase + i));
  }
  return v;
}

std::string reads_of(const std::string& where) {
  std::string rows;
  for (const Read& r : kReads)
    rows += probe_read_row(where + "Type=\"" + r.type + "\" Address=\"" + std::to_string(r.address) +
                           "\" NPoint=\"" + std::to_string(r.points) + "\" Bit=\"0\"");
  // Registers 999 and 1000: the second lies beyond what the servers hold.
  return rows + probe_read_row(where + "Address=\"999\" NPoint=\"2\"");
}

// Writes of one coil and of four registers: read back, never written.
std::string writes_of(const std::string& where) {
  return probe_write_row(where + "Type=\"Coil Status\" Address=\"6\" NPoint=\"1\" Bit=\"0\"") +
         probe_write_row(where + "Address=\"40\" NPoint=\"4\"");
}

void expect_server_answers(const std::vector<ProbeResult>& r, std::uint16_t holdingBase, std::uint16_t inputBase) {
  ASSERT_EQ(r.size(), 7u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i].verdict, Verdict::Answered) << kReads[i].type << ": " << r[i].detail;
    EXPECT_EQ(r[i].values, expected(kReads[i], holdingBase, inputBase)) << kReads[i].type;
  }
  EXPECT_EQ(r[4].verdict, Verdict::Exception);
  EXPECT_EQ(r[4].exception, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
  EXPECT_EQ(r[5].verdict, Verdict::Answered);
  EXPECT_EQ(r[5].values, (std::vector<std::uint16_t>{1}));  // coil 6
  EXPECT_EQ(r[6].verdict, Verdict::Answered);
  EXPECT_EQ(r[6].values, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(holdingBase + 40),
                                                      static_cast<std::uint16_t>(holdingBase + 41),
                                                      static_cast<std::uint16_t>(holdingBase + 42),
                                                      static_cast<std::uint16_t>(holdingBase + 43)}));
}

// A write through libmodbus straight to the server: shows that its write counter counts.
void write_one_register(std::uint16_t port) {
  modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
  ASSERT_EQ(modbus_connect(ctx), 0);
  EXPECT_EQ(modbus_write_register(ctx, 0, 0x55), 1);
  modbus_close(ctx);
  modbus_free(ctx);
}

TEST(ProbeServer, LibmodbusServerAnswersEveryReadAndWritesAreOnlyReadBack) {
  LibmodbusServer server;
  test::TempDir dir;
  const std::string where = at(server.port());
  const auto results = probe(probe_project(dir, reads_of(where), writes_of(where)));
  expect_server_answers(results, 0x1000, 0x2000);
  // Only read functions reached the server, each request once, on one connection.
  EXPECT_EQ(server.functions(), (std::vector<int>{1, 2, 3, 4, 3, 1, 3}));
  EXPECT_EQ(server.writes(), 0);
  EXPECT_EQ(server.connections(), 1);
  write_one_register(server.port());
  EXPECT_EQ(server.writes(), 1);
}

TEST(ProbeServer, PymodbusServerAnswersEveryReadAndIsNeverWritten) {
  test::PymodbusServer server;
  if (!server.failure().empty()) GTEST_SKIP() << server.failure();
  test::TempDir dir;
  // The file names the plant's slave; the redirect sends everything to the server.
  const std::string plant = "IP_Address=\"192.168.2.205\" Port=\"502\" ";
  ProbeOptions options;
  options.redirect = Endpoint{kLocal, server.port()};
  const auto results = probe(probe_project(dir, reads_of(plant), writes_of(plant)), options);
  expect_server_answers(results, 0x3000, 0x4000);
  for (const ProbeResult& r : results) EXPECT_EQ(r.sentTo, *options.redirect);
  write_one_register(server.port());
  EXPECT_EQ(server.stopAndCountWrites(), 1);  // the control write alone
}

TEST(ProbeServer, FailuresOfSlavesAreNamedAndNothingIsSentTwice) {
  LibmodbusServer silent(LibmodbusServer::Mode::Silent);
  LibmodbusServer closing(LibmodbusServer::Mode::CloseMidAnswer);
  const std::uint16_t closed = test::free_loopback_port();
  test::TempDir dir;
  const auto project = probe_project(
      dir,
      probe_read_row(at(silent.port())) + probe_read_row(at(silent.port())) + probe_read_row(at(closed)) +
          probe_read_row(at(closed)) + probe_read_row(at(closing.port()) + "NPoint=\"2\""),
      "");
  ProbeOptions options;
  options.timeout = 200ms;
  const auto r = probe(project, options);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].verdict, Verdict::Timeout);
  EXPECT_EQ(r[1].verdict, Verdict::Timeout);
  EXPECT_EQ(r[2].verdict, Verdict::Refused);
  EXPECT_FALSE(r[2].notRetried);
  EXPECT_EQ(r[3].verdict, Verdict::Refused);
  EXPECT_TRUE(r[3].notRetried);
  EXPECT_EQ(r[4].verdict, Verdict::Closed) << r[4].detail;
  // Each timed-out request went once, the second on a new connection.
  EXPECT_EQ(silent.functions(), (std::vector<int>{3, 3}));
  EXPECT_EQ(silent.connections(), 2);
  EXPECT_EQ(closing.functions(), (std::vector<int>{3}));
}

TEST(ProbeServer, CancelEndsAWaitForAnAnswerAtOnce) {
  LibmodbusServer silent(LibmodbusServer::Mode::Silent);
  test::TempDir dir;
  ProbePlan plan = plan_project_probe(
      probe_project(dir, probe_read_row(at(silent.port())) + probe_read_row(at(silent.port())), ""));
  ProbeOptions options;
  options.timeout = 60s;  // a cancel that did not end the wait would show as a timeout
  ProbeRun run(std::move(plan), options, libmodbus_links());
  std::thread canceller([&] {
    while (silent.functions().empty()) std::this_thread::sleep_for(1ms);
    run.cancel();
  });
  run.run();
  canceller.join();
  EXPECT_EQ(run.results()[0].verdict, Verdict::Cancelled);
  EXPECT_EQ(run.results()[1].verdict, Verdict::Cancelled);
  EXPECT_EQ(silent.functions().size(), 1u);
}

// In a network namespace of its own, where only an unconfigured loopback exists, so that
// not even a broken guard could reach the address: the libmodbus connection refuses it
// before connecting.
TEST(ProbeServer, ConnectionRefusesAddressesOutsideLoopbackUnderTheGuard) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
    const auto link = make_modbus_link();
    const LinkAnswer a = link->connect({0xC0A802CDu, 502}, 200ms);
    ::_exit(a.fault == LinkFault::NotAllowed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace for this user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tq520::probe
