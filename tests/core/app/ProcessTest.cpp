#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/platform/Process.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Running, not merely a zombie waiting to be collected.
bool is_running(std::int64_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, comm, state;
  if (!(stat >> pidText >> comm >> state)) return false;
  return state != "Z" && state != "X";
}

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

TEST(StartProgram, ReturnsWhenTheProgramEnds) {
  int pumps = 0;
  const auto t0 = Clock::now();
  const auto r = Start_Program("/bin/sleep", "0.3", false, 10s, [&] { ++pumps; });
  const double took = seconds_since(t0);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.ended);
  EXPECT_GE(took, 0.29);
  EXPECT_LT(took, 3.0);
  EXPECT_GE(pumps, 5);  // the window keeps repainting while it waits
  EXPECT_FALSE(is_running(r.processId));
}

TEST(StartProgram, ReportsTheExitCodeOfAnEndedProgram) {
  tq520::test::TempDir dir;
  struct Case {
    const char* script;
    int exitCode;
  } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 259", 259 % 256}, {"kill -9 $$", 128 + 9}};
  for (const Case& c : cases) {
    const auto program = dir.path() / "program.sh";
    std::ofstream(program) << "#!/bin/sh\n" << c.script << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const auto r = Start_Program(program, "", false, 10s);
    ASSERT_TRUE(r.ended) << c.script;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.script;
  }
}

TEST(StartProgram, ReturnsAtTheLimitAndLeavesTheProgramRunning) {
  const auto t0 = Clock::now();
  const auto r = Start_Program("/bin/sleep", "30", true, 300ms);
  const double took = seconds_since(t0);
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.ended);
  EXPECT_GE(took, 0.29);
  EXPECT_LT(took, 3.0);
  EXPECT_TRUE(is_running(r.processId));
  kill(static_cast<pid_t>(r.processId), SIGKILL);
  // Collected once it ends: no zombie is left behind.
  const auto t1 = Clock::now();
  while (std::ifstream("/proc/" + std::to_string(r.processId) + "/stat") && seconds_since(t1) < 5)
    std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(std::ifstream("/proc/" + std::to_string(r.processId) + "/stat"));
}

TEST(StartProgram, MissingProgramReturnsAtOnce) {
  tq520::test::TempDir dir;
  int pumps = 0;
  const auto t0 = Clock::now();
  for (const auto& program : {dir.path() / "Ethernet_Update", dir.path()}) {
    const auto r = Start_Program(program, "", false, 10s, [&] { ++pumps; });
    EXPECT_FALSE(r.started) << program;
  }
  EXPECT_LT(seconds_since(t0), 0.5);
  EXPECT_EQ(pumps, 0);
}

TEST(StartProgram, ArgumentsReachTheProgramWithoutAShell) {
  tq520::test::TempDir dir;
  const std::string a = (dir.path() / "one").string();
  const std::string b = (dir.path() / "$HOME;'x'").string();
  const auto r = Start_Program("/usr/bin/touch", "  " + a + "\t" + b + " ", false, 10s);
  EXPECT_TRUE(r.ended);
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_TRUE(std::filesystem::exists(b));  // the text is taken literally
}

TEST(StartProgram, ParameterSplitsAtBlanks) {
  EXPECT_TRUE(split_parameter("").empty());
  EXPECT_TRUE(split_parameter(" \t ").empty());
  EXPECT_EQ(split_parameter(" a  b\tc\r\n"), (std::vector<std::string>{"a", "b", "c"}));
}
