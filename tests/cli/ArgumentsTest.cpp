// Wrong command lines fail like every other failure of tq520: one "error:" line on
// standard error and a non-zero exit, never a usage dump with an odd exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/platform/Process.hpp"
#include "core/util/FileUtil.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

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

// A folder name outside ASCII (and outside any single Windows code page) reaches every
// command whole: on Windows the arguments would otherwise arrive in the system's code
// page, with such letters replaced by question marks.
TEST(CommandLine, ProjectFolderNamedOutsideAsciiWorksInEveryCommand) {
  namespace fs = std::filesystem;
  tq520::test::TempDir tmp;
  const std::string name = "Impianto \u00e8\u00df \u0416\u03a9 \u65e5\u672c";
  const fs::path project = tmp.path() / tq520::utf8_path(name);
  fs::copy(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant", project);
  const std::string arg = tq520::path_utf8(project);

  const auto compile = tq520::test::run_program(tq520::test::built_program("tq520"),
                                                {"compile", arg});
  ASSERT_EQ(compile.exitCode, 0) << compile.err;
  const fs::path golden = fs::path(TQ520_SOURCE_DIR) / "tests/core/image/golden/Demo_Plant";
  for (const char* bank : {"bank1.bin", "bank2.bin"})
    EXPECT_EQ(tq520::read_whole_file(project / "bin" / bank, nullptr),
              tq520::read_whole_file(golden / bank, nullptr))
        << bank;

  // The other commands answer as they do for the same project in a plain-named folder.
  const fs::path plain = tmp.path() / "plain";
  fs::copy(project, plain, fs::copy_options::recursive);
  for (const char* command : {"check", "inspect", "map"}) {
    const auto run = tq520::test::run_program(tq520::test::built_program("tq520"), {command, arg});
    const auto expected = tq520::test::run_program(tq520::test::built_program("tq520"),
                                                   {command, tq520::path_utf8(plain)});
    ASSERT_NE(expected.exitCode, 2) << command << ": " << expected.err << expected.out;
    EXPECT_EQ(run.exitCode, expected.exitCode) << command << ": " << run.err << run.out;
  }
}

}  // namespace
