/*
 * Runs the built tq520 program's check command on a temporary folder and checks the first line of
 * output and the exit code. The code is 0 when ParGen.xml passes or is missing, 1 when a value
 * check fails, and 2 when the file or folder cannot be read.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/Programs.hpp"
#include "support/TempDir.hpp"

namespace tq520 {
namespace {

struct CheckRun {
  std::string out;
  // -1 stays only if no exit code is copied in.
  int code = -1;
};

CheckRun run_check(const std::filesystem::path& dir) {
  const auto run = test::run_program(test::built_program("tq520"), {"check", dir.string()});
  return {run.out, run.exitCode};
}

TEST(CheckCommand, OneLinePerFileAndTheExitCode) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no ParGen.xml
    const char* line;
    int code;
  };
  // In the "first failure wins" case, the DNS error is reported and the out-of-range IP1 value is
  // never mentioned.
  const Case cases[] = {
      {"missing file checks the defaults", nullptr, "ParGen.xml: OK\n", 0},
      {"failing check",
       "<Par_Gen><LoRaWAN_Diagostic_Position>1537</LoRaWAN_Diagostic_Position></Par_Gen>",
       "ParGen.xml: Error LoRaWAN!! Diagnostic Position must be between 0 and 1536\n", 1},
      {"first failure wins",
       "<Par_Gen><Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"
       "<Eth_Conn_Secondary_DNS2>x</Eth_Conn_Secondary_DNS2>"
       "<Modbus_TCP_Master_IP1>300</Modbus_TCP_Master_IP1></Par_Gen>",
       "ParGen.xml: Error Secondary DNS!! DNS 2 must be between 0 and 255\n", 1},
      {"damaged file", "<Par_Gen>\n  <WiFi_SSID>x</WiFi</Par_Gen>",
       "ParGen.xml: error: Start-end tags mismatch at line 2, column 17\n", 2},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    if (c.file) test::write_file(dir.file("ParGen.xml"), c.file);
    const CheckRun r = run_check(dir.path());
    // ParGen.xml comes first; the table editors' files follow on lines of their own.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.line) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
  }
}

// An unreadable folder ends with exit code 2 and an error line, like a damaged file.
TEST(CheckCommand, AFolderThatDoesNotExistCannotBeRead) {
  test::TempDir dir;
  const CheckRun r = run_check(dir.path() / "nothing");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("error:"), std::string::npos);
}

}  // namespace
}  // namespace tq520
