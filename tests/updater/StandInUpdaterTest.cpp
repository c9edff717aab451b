// Runs the built stand-in updater in a folder of its own, as the configurator does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <string>
#include <utility>

#include "core/util/XmlFile.hpp"
#include "support/Programs.hpp"
#include "core/platform/Executable.hpp"
#include "core/update/UpdaterFile.hpp"

namespace fs = std::filesystem;
using namespace tq520;
using namespace tq520::update;

namespace {

// These tests copy the built updater into a fresh folder per test, with one master firmware file
// and two project bank files, then write its parameter file with Compile_XML_Parameter_New_Boot
// and run it. Each test checks the exit code, the combined output, and the log the updater writes
// beside itself. SetUp must run before write_parameters or run, since both use exeDir and project.
// The failure test reuses one folder across cases: it deletes the parameter file before each case
// and restores the changed files after it.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Parent folders are created first, so callers can name files in folders that do not exist yet. An
// n of zero leaves an empty file, which the "firmware empty" case relies on.
void write_bytes(const fs::path& p, std::size_t n) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << std::string(n, '\x5A');
}

class StandInUpdater : public ::testing::Test {
 protected:
  fs::path exeDir, project;
  fs::path program;

  void SetUp() override {
    // The folder name holds a blank and the test's name, so each test gets its own folder and the
    // updater must cope with a path that contains a blank.
    exeDir = fs::temp_directory_path() /
             (std::string("tq520 updater ") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that was cut short; without this, copy_file below
    // would fail on an existing program.
    fs::remove_all(exeDir);
    fs::create_directories(exeDir);
    program = exeDir / executable_file_name(kUpdaterName);
    fs::copy_file(fs::path(TQ520_BIN_DIR) / executable_file_name(kUpdaterName), program);
    project = exeDir / "PROJECTS" / "Plant A";
    // These sizes reappear in the report checks: 1000 bytes for the firmware and 32900 bytes for
    // bank2.
    write_bytes(exeDir / "MASTER" / "SimTQ520.sim", 1000);
    write_bytes(project / "bin" / "bank1.bin", 2048);
    write_bytes(project / "bin" / "bank2.bin", 32900);
  }
  void TearDown() override { fs::remove_all(exeDir); }

  void write_parameters(int option, bool readBack) {
    UpdateRequest r;
    r.ipAddress = "127.0.0.1";
    r.option = option;
    r.readBack = readBack;
    r.masterDir = exeDir / "MASTER";
    r.projectDir = project;
    std::string error;
    // A failing ASSERT inside this void helper only returns from the helper, so the calling test
    // goes on running.
    ASSERT_TRUE(Compile_XML_Parameter_New_Boot(r, exeDir, &error)) << error;
  }

  // Runs the updater without a window; returns its exit code, with its standard output
  // and then its standard error in out.
  int run(std::string& out) { return run_with(out, program, {"--no-window"}); }

  // Runs runner with args, as run() does.
  static int run_with(std::string& out, const fs::path& runner,
                      const std::vector<std::string>& args) {
    const test::ProgramRun r = test::run_program(runner, args);
    // Standard output comes before standard error, so a search finds text from either stream, but
    // their interleaving is lost.
    out = r.out + r.err;
    return r.exitCode;
  }
};

}  // namespace

TEST_F(StandInUpdater, ReportsEveryTransferAndExitsZero) {
  write_parameters(kFirmwareAndConfiguration, true);
  std::string out;
  EXPECT_EQ(run(out), 0) << out;
  EXPECT_NE(out.find("performs no transfer"), std::string::npos) << out;
  EXPECT_NE(out.find("same name"), std::string::npos);
  EXPECT_NE(out.find("Device: 127.0.0.1"), std::string::npos);
  // One block per operation, in order, with file, size, address, bank type, flags.
  const auto first = out.find("Operation 1 of 3");
  const auto second = out.find("Operation 2 of 3");
  const auto third = out.find("Operation 3 of 3");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(third, std::string::npos);
  // op1 runs from the first header up to the second, and op3 runs to the end. This relies on the
  // headers appearing in order.
  const std::string op1 = out.substr(first, second - first);
  const std::string op3 = out.substr(third);
  EXPECT_NE(op1.find((exeDir / "MASTER" / "SimTQ520.sim").string()), std::string::npos) << op1;
  EXPECT_NE(op1.find("1000 bytes"), std::string::npos) << op1;
  EXPECT_NE(op1.find("0x08000"), std::string::npos) << op1;
  EXPECT_NE(op1.find("bank type:     1"), std::string::npos) << op1;
  EXPECT_NE(op1.find("afterwards: no"), std::string::npos) << op1;
  EXPECT_NE(op3.find("32900 bytes"), std::string::npos) << op3;
  EXPECT_NE(op3.find("0x80000"), std::string::npos) << op3;
  EXPECT_NE(op3.find("read back:     yes"), std::string::npos) << op3;
  EXPECT_NE(op3.find("afterwards: yes"), std::string::npos) << op3;

  // The same report in the log beside the program.
  const std::string log = read_all(exeDir / "Ethernet_Update.log");
  // The log must match the combined output byte for byte, followed by one exit-code line.
  EXPECT_EQ(log, out + "Exit code: 0\n");
}

// Where no window can be seen (no display named, or a display that has gone away) the
// updater reports and ends by itself with its own exit code; it neither waits for a
// window nobody can close nor aborts.
TEST_F(StandInUpdater, WithoutAUsableDisplayItNeverOpensAWindow) {
  // executable_file_name leaves "x" unchanged unless the platform adds a suffix, so a changed name
  // means Windows.
  if (executable_file_name("x") != "x") GTEST_SKIP() << "Windows always has a display";
  // Counts up from 77, skipping any number whose X socket exists, so the display named has no
  // server behind it.
  int gone = 77;  // a display number with no server behind it
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(gone))) ++gone;
  const std::vector<std::pair<const char*, std::string>> environments = {
      {"no display", ""},
      {"display gone", "DISPLAY=:" + std::to_string(gone)},
  };
  write_parameters(kConfigurationOnly, false);
  for (const auto& [name, display] : environments) {
    SCOPED_TRACE(name);
    // env -u removes every display variable. The optional DISPLAY entry then names a dead display.
    // timeout 60 ends an updater that waits for a window, which gives a nonzero code and fails the
    // check.
    std::vector<std::string> args = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                     "-u", "QT_QPA_PLATFORM"};
    if (!display.empty()) args.push_back(display);
    args.insert(args.end(), {"timeout", "60", program.string()});
    std::string out;
    const int code = run_with(out, "/usr/bin/env", args);
    EXPECT_EQ(code, 0) << out;
    // Configuration only yields two operations, against three for firmware and configuration.
    EXPECT_NE(out.find("All 2 operations checked"), std::string::npos) << out;
    EXPECT_NE(out.find("read back:     no"), std::string::npos) << out;
  }
}

TEST_F(StandInUpdater, FailuresGiveAClearMessageAndNonZeroExit) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int exitCode;
    const char* mentions;
  };
  const std::vector<Case> cases = {
      {"no parameter file", [] {}, 2, "does not exist"},
      {"malformed parameter file",
       [&] { ASSERT_TRUE(write_file_atomic(updater_parameter_file(exeDir), "<Ethernet_Update>")); },
       2, "not well-formed"},
      {"bank file missing",
       [&] {
         write_parameters(kFirmwareAndConfiguration, true);
         fs::remove(project / "bin" / "bank2.bin");
       },
       3, "ERROR: the file does not exist"},
      {"firmware empty",
       [&] {
         write_parameters(kFirmwareOnly, true);
         write_bytes(exeDir / "MASTER" / "SimTQ520.sim", 0);
       },
       3, "ERROR: the file is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the parameter file at the start of each case gives the first case its missing file
    // and keeps one case's file out of the next.
    fs::remove(updater_parameter_file(exeDir));
    c.arrange();
    std::string out;
    EXPECT_EQ(run(out), c.exitCode) << out;
    EXPECT_NE(out.find(c.mentions), std::string::npos) << out;
    EXPECT_NE(out.find("Nothing was transferred"), std::string::npos) << out;
    EXPECT_NE(read_all(exeDir / "Ethernet_Update.log").find(c.mentions), std::string::npos);
    // Restores the files an arrange step may have removed or emptied, so the next case starts from
    // SetUp's state.
    write_bytes(project / "bin" / "bank2.bin", 32900);
    write_bytes(exeDir / "MASTER" / "SimTQ520.sim", 1000);
  }
}
