// Wrong command lines fail like every other failure of tq520: one "error:" line on
// standard error and a non-zero exit, never a usage dump with an odd exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/platform/Process.hpp"
#include "support/Programs.hpp"

namespace {

struct RunResult {
  int exitCode;
  std::string err;
};

// args: the arguments separated by blanks.
RunResult run_tq520(const std::string& args) {
  const auto run = tq520::test::run_program(tq520::test::built_program("tq520"),
                                            tq520::split_parameter(args));
  return {run.exitCode, run.err};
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
