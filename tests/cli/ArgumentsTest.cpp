// Wrong command lines fail like every other failure of tq520: one "error:" line on
// standard error and a non-zero exit, never a usage dump with an odd exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct RunResult {
  int exitCode;
  std::string err;
};

RunResult run_tq520(const std::string& args) {
  const auto errFile = std::filesystem::temp_directory_path() /
                       ("tq520_args_" + std::to_string(::getpid()) + ".txt");
  const std::string cmd =
      std::string(TQ520_BIN_DIR) + "/tq520 " + args + " >/dev/null 2>" + errFile.string();
  const int status = std::system(cmd.c_str());
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove(errFile);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
}

TEST(CommandLine, ArgumentErrorsGiveOneErrorLine) {
  for (const char* args : {"", "compile", "frobnicate", "compile a b c", "check --bogus x"}) {
    const RunResult r = run_tq520(args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
  }
}

TEST(CommandLine, HelpSucceeds) {
  EXPECT_EQ(run_tq520("--help").exitCode, 0);
  EXPECT_EQ(run_tq520("compile --help").exitCode, 0);
}

}  // namespace
