// tq520 probe against a libmodbus server the test starts on 127.0.0.1: the example
// project redirected there (every read shows the server's values, every write its
// read-back, nothing is written), the text and JSON reports, --only, the exit codes, and
// the guard refusing the example's own slaves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/util/Json.hpp"
#include "core/probe/LoopbackServers.hpp"
#include "core/probe/ProbeFixtures.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tq520;
using test::LibmodbusServer;

// A gtest global environment: registered through AddGlobalTestEnvironment, its SetUp runs once
// before the first test, so every probe run in this file starts after test::guard_loopback.
class GuardEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { test::guard_loopback(); }
};
// The pointer is kept only so that the registration happens at static initialization; gtest owns
// the environment from then on.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuardEnvironment);

// The arguments are taken by value so "probe" can be put in front, as the command name must come
// first, without changing the caller's vector.
test::ProgramRun tq520_probe(std::vector<std::string> args) {
  args.insert(args.begin(), "probe");
  return test::run_program(test::built_program("tq520"), args);
}

// Each test runs on its own recursive copy in its temporary folder, so a probe run can never
// change the example in the source tree.
fs::path example(const test::TempDir& dir) {
  const fs::path to = dir.path() / "Demo_Plant";
  fs::copy(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant", to, fs::copy_options::recursive);
  return to;
}

// The host:port form that --redirect takes; the JSON report's sent_to is compared against the same
// string.
std::string redirect_to(const LibmodbusServer& s) { return "127.0.0.1:" + std::to_string(s.port()); }

// Output holding anything but exactly one JSON value fails the test; with no value at all, a
// default JsonValue is returned instead of indexing an empty vector.
JsonValue json_of(const std::string& out) {
  JsonStream json = parse_json_stream(out);
  EXPECT_TRUE(json.ok()) << out;
  EXPECT_EQ(json.values.size(), 1u) << out;
  return json.values.empty() ? JsonValue{} : json.values[0];
}

// The request must hold a "values" array; each element's text is read as a decimal int.
std::vector<int> values_of(const JsonValue& request) {
  std::vector<int> v;
  for (const JsonValue& x : request.find("values")->items) v.push_back(std::stoi(x.text));
  return v;
}

// Without f each value is base plus its index: range(0, 10, 0x1000) gives 0x1000..0x1009. With f,
// base is ignored: range(100, 20, 0, coil) gives coil(100)..coil(119).
std::vector<int> range(int first, int count, int base, int (*f)(int) = nullptr) {
  std::vector<int> v;
  for (int i = first; i < first + count; ++i) v.push_back(f ? f(i) : base + i);
  return v;
}

// 1 on every third index: coil(100) is 0, coil(102) is 1.
int coil(int i) { return i % 3 == 0; }
// 1 on odd indexes: input(16) is 0, input(17) is 1.
int input(int i) { return i % 2 == 1; }

TEST(ProbeCommand, ExampleProjectOnALocalServerShowsItsValuesAndWritesNothing) {
  LibmodbusServer server;
  test::TempDir dir;
  const test::ProgramRun run =
      tq520_probe({example(dir).string(), "--redirect", redirect_to(server), "--format", "json"});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  const JsonValue root = json_of(run.out);
  const JsonValue* requests = root.find("requests");
  ASSERT_TRUE(requests && requests->isArray());
  // The four enabled reads and the four writes, as the example's rows hold them.
  const struct {
    const char* list;
    int row;
    int function, sentFunction;
    std::vector<int> values;
  } expected[] = {
      {"read", 1, 3, 3, range(0, 10, 0x1000)},
      {"read", 2, 1, 1, range(100, 20, 0, coil)},
      {"read", 4, 2, 2, range(16, 8, 0, input)},
      {"read", 5, 4, 4, range(30, 4, 0x2000)},
      {"write", 1, 6, 3, range(20, 1, 0x1000)},
      {"write", 2, 5, 1, range(10, 1, 0, coil)},
      {"write", 3, 16, 3, range(40, 4, 0x1000)},
      {"write", 4, 15, 1, range(200, 12, 0, coil)},
  };
  // Requests are compared in report order, so an extra or missing row fails here before any field
  // is read.
  ASSERT_EQ(requests->items.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const JsonValue& r = requests->items[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.find("list")->text, expected[i].list);
    EXPECT_EQ(r.find("row")->text, std::to_string(expected[i].row));
    EXPECT_EQ(r.find("function")->text, std::to_string(expected[i].function));
    // A write row's function differs from the one sent: function 6 goes out as 3 and 15 as 1, the
    // read-back of what it would write.
    EXPECT_EQ(r.find("sent_function")->text, std::to_string(expected[i].sentFunction));
    EXPECT_EQ(r.find("verdict")->text, "answered");
    EXPECT_EQ(r.find("sent_to")->text, redirect_to(server));
    EXPECT_EQ(values_of(r), expected[i].values);
  }
  EXPECT_EQ(root.path("plan.slaves")->text, "4");
  // Together with the check below, this proves nothing was written: the server saw no writes and
  // only functions 1 to 4.
  EXPECT_EQ(server.writes(), 0);
  for (int f : server.functions()) EXPECT_TRUE(f >= 1 && f <= 4) << f;
}

TEST(ProbeCommand, TextReportSaysThePlanFirstAndExitsOneWhenARequestFails) {
  LibmodbusServer server;
  test::TempDir dir;
  const std::string local = "IP_Address=\"127.0.0.1\" Port=\"" + std::to_string(server.port()) + "\" ";
  const fs::path project = test::probe_project(
      dir,
      test::probe_read_row(local + "Address=\"7\" NPoint=\"2\" Position=\"10\" Mnemonic=\"Level\"") +
          test::probe_read_row(local + "Address=\"999\" NPoint=\"2\"") +
          test::probe_read_row("IP_Address=\"127.0.0.2\" Port=\"" + std::to_string(server.port()) + "\""),
      "");
  const test::ProgramRun run = tq520_probe({project.string(), "--timeout", "300"});
  // Exit 1 because one request got an exception and one got no answer, although the run itself
  // worked.
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  // Only the first line of output is compared: the plan, before any request.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "3 requests to 2 slaves, one at a time and at most 10 a second. Write requests are never sent: "
            "the registers or coils each would write are read back.");
  EXPECT_NE(run.out.find("Modbus Read, row 1 \"Level\"\n127.0.0.1:" + std::to_string(server.port()) +
                         ", Slave ID 1, Holding Register (function 3), Address 7, 2 points\nanswered\n"
                         "Registers (hexadecimal): 1007 1008\n"
                         "Lands in the data memory at bytes 10..13 (Position 10, Start Bit 0)\n"),
            std::string::npos)
      << run.out;
  // The row at Address 999 is refused with exception 2.
  EXPECT_NE(run.out.find("exception 2: illegal data address"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Answered: 1   Exceptions: 1   No answer: 1   Not sent: 0   Cancelled: 0"),
            std::string::npos)
      << run.out;

  // --only keeps the requests of one slave (here the one that refuses).
  const test::ProgramRun only = tq520_probe({project.string(), "--only", "127.0.0.2", "--format", "json",
                                             "--timeout", "300"});
  const JsonValue root = json_of(only.out);
  ASSERT_EQ(root.find("requests")->items.size(), 1u);
  EXPECT_EQ(root.find("requests")->items[0].find("row")->text, "3");
}

// Each case must exit 2 and name its problem on either stream, as some messages go to the standard
// error.
TEST(ProbeCommand, ArgumentsAndProjectsThatCannotBeUsedExitTwo) {
  test::TempDir dir;
  const std::string project = example(dir).string();
  const fs::path broken = test::probe_project(dir, test::probe_read_row("IP_Address=\"127.0.0.300\""), "");
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{(dir.path() / "none").string()}, "project folder not found"},
      {{broken.string()}, "IP_Address"},
      {{project, "--redirect", "localhost:502"}, "IPv4 address and a port"},
      {{project, "--redirect", "127.0.0.1"}, "IPv4 address and a port"},
      {{project, "--only", "192.168.10"}, "not an IPv4 address"},
      {{project, "--timeout", "0"}, "timeout"},
      {{project, "--format", "csv"}, "format"},
  };
  for (const auto& c : cases) {
    const test::ProgramRun run = tq520_probe(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args[0] << " " << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
  }
}

// The example's own slaves, run in a network namespace of the test's own (only loopback
// exists there, so not even a broken guard could reach them): every request is refused
// unsent.
TEST(ProbeCommand, GuardRefusesTheExamplesOwnSlaves) {
  // The test is skipped, not failed, where the unshare program is absent.
  if (::access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "no unshare program";
  test::TempDir dir;
  const test::ProgramRun run = test::run_program(
      "/usr/bin/unshare", {"-n", test::built_program("tq520").string(), "probe", example(dir).string()});
  // Creating a network namespace can be denied to an unprivileged user; that skips the test too.
  if (run.err.find("unshare failed") != std::string::npos) GTEST_SKIP() << run.err;
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("Answered: 0   Exceptions: 0   No answer: 0   Not sent: 8   Cancelled: 0"),
            std::string::npos)
      << run.out;
  // The first search matches the full message; each later one looks for its prefix from one
  // character past the last match. The eight matches are the example's four reads and four writes.
  int refused = 0;
  for (auto p = run.out.find("not sent: TQ520_LOOPBACK_ONLY=1 allows only addresses 127.0.0.0/8");
       p != std::string::npos; p = run.out.find("not sent: TQ520_LOOPBACK_ONLY=1", p + 1))
    ++refused;
  EXPECT_EQ(refused, 8);
}

}  // namespace
