// Starting a program and waiting for it, on every system, with the child program of the
// tests: no shell in between, the limit, a program that cannot be started.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "core/platform/Executable.hpp"
#include "core/platform/Process.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// A file name of its own in the temporary folder, removed again at the end.
struct TemporaryName {
  std::string name = "tq520-child-" + std::to_string(std::random_device{}());
  fs::path path() const { return fs::temp_directory_path() / name; }
  ~TemporaryName() {
    std::error_code ec;
    fs::remove(path(), ec);
  }
};

}  // namespace

TEST(StartProgram, ReturnsWhenTheProgramEnds) {
  int pumps = 0;
  const auto t0 = Clock::now();
  const auto r = Start_Program(test::test_child_program(), "sleep 300", false, 10s,
                               [&] { ++pumps; });
  const double took = seconds_since(t0);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.ended);
  EXPECT_GE(took, 0.29);
  EXPECT_LT(took, 3.0);
  EXPECT_GE(pumps, 5);  // the window keeps repainting while it waits
  EXPECT_FALSE(test::process_is_running(r.processId));
}

TEST(StartProgram, ReportsTheExitCodeOfAnEndedProgram) {
  for (const int code : {0, 3, 200}) {
    const auto r = Start_Program(test::test_child_program(), "exit " + std::to_string(code),
                                 false, 10s);
    ASSERT_TRUE(r.ended) << code;
    EXPECT_EQ(r.exitCode, code);
  }
}

TEST(StartProgram, ProgramEndedBySignalReports128PlusTheSignal) {
  if (executable_file_name("x") != "x") GTEST_SKIP() << "Windows programs end by no signal";
  tq520::test::TempDir dir;
  struct Case {
    const char* script;
    int exitCode;
  } cases[] = {{"exit 259", 259 % 256}, {"kill -9 $$", 128 + 9}};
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
  const auto r = Start_Program(test::test_child_program(), "sleep 30000", true, 300ms);
  const double took = seconds_since(t0);
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.ended);
  EXPECT_GE(took, 0.29);
  EXPECT_LT(took, 3.0);
  EXPECT_TRUE(test::process_is_running(r.processId));
  test::end_process(r.processId);
  // Once it has ended nothing of it is left: no zombie, no handle held on to.
  const auto t1 = Clock::now();
  while (!test::process_is_gone(r.processId) && seconds_since(t1) < 5)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(test::process_is_gone(r.processId));
}

// The limit is a parameter; without one the configurator waits 150 seconds.
TEST(StartProgram, TheDefaultLimitIs150Seconds) { EXPECT_EQ(kStartProgramLimit, 150s); }

TEST(StartProgram, MissingProgramReturnsAtOnce) {
  tq520::test::TempDir dir;
  int pumps = 0;
  const auto t0 = Clock::now();
  for (const auto& program : {dir.path() / executable_file_name("Ethernet_Update"), dir.path()}) {
    const auto r = Start_Program(program, "", false, 10s, [&] { ++pumps; });
    EXPECT_FALSE(r.started) << program;
  }
  EXPECT_LT(seconds_since(t0), 0.5);
  EXPECT_EQ(pumps, 0);
}

// Characters that a shell would act on (variables, separators, pipes, quotes, escapes
// of the POSIX shell and of cmd.exe) reach the program literally, split at blanks.
TEST(StartProgram, ArgumentsReachTheProgramWithoutAShell) {
  TemporaryName file;
  const auto r = Start_Program(test::test_child_program(),
                               "  args " + file.name + "\tone $HOME;'x' %PATH% a&b|c ^x <y> ",
                               false, 10s);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(tq520::test::read_file(file.path()), "one\n$HOME;'x'\n%PATH%\na&b|c\n^x\n<y>\n");
}

TEST(StartProgram, ParameterSplitsAtBlanks) {
  EXPECT_TRUE(split_parameter("").empty());
  EXPECT_TRUE(split_parameter(" \t ").empty());
  EXPECT_EQ(split_parameter(" a  b\tc\r\n"), (std::vector<std::string>{"a", "b", "c"}));
}

// The program's own folder is where its executable is, also for a copy in a folder with
// a blank in its name (the updater finds its parameter file there).
TEST(CurrentExecutable, IsTheRunningProgramsOwnFile) {
  tq520::test::TempDir dir;
  const fs::path copy = dir.path() / "own folder" / test::test_child_program().filename();
  fs::create_directories(copy.parent_path());
  fs::copy_file(test::test_child_program(), copy);
  TemporaryName file;
  const test::ProgramRun run = test::run_program(copy, {"self", file.name});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string text = tq520::test::read_file(file.path());
  const fs::path reported(std::u8string(text.begin(), text.end()));
  EXPECT_TRUE(reported.is_absolute()) << text;
  EXPECT_TRUE(fs::equivalent(reported, copy)) << text;

  const fs::path self = current_executable_path();
  EXPECT_EQ(self.filename(), executable_file_name("core_platform_process_tests"));
  EXPECT_TRUE(fs::equivalent(self.parent_path(), test::test_child_program().parent_path()));
}
