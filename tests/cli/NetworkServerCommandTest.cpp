// tq520 import --from and export --to: the network servers' device lists through the
// example project, as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Programs.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;

struct CmdRun {
  int code;
  std::string out;
};

// Runs tq520 without a shell; args are separated by blanks (no path here holds one).
CmdRun tool(const std::string& args) {
  std::vector<std::string> argv;
  std::istringstream words(args);
  for (std::string w; words >> w;) argv.push_back(w);
  const tq520::test::ProgramRun r = tq520::test::run_program(tq520::test::built_program("tq520"), argv);
  return {r.exitCode, r.out + r.err};
}

std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

fs::path fixture(const char* name) {
  return fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "exchange" / "servers" / name;
}

class ServerCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    project = tmp.path() / "p";
    fs::copy(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant", project);
  }
  std::string gateway() const { return slurp(project / "LoRaWAN_Gateway.xml"); }
  tq520::test::TempDir tmp;
  fs::path project;
};

// A list in each format goes into the example project (named, and found from the
// content), compiles, and what is exported for The Things Stack imports again unchanged.
TEST_F(ServerCommand, EachFormatImportsCompilesAndComesBackUnchanged) {
  struct Case {
    const char* file;
    const char* from;
    int devices;
  } cases[] = {{"tts_semicolon.csv", "tts-csv", 2},  {"tts_comma.csv", "", 2},
               {"tts_stream.json", "tts-json", 2},   {"tts_array.json", "", 2},
               {"chirpstack_camel.json", "chirpstack-json", 2}, {"chirpstack_snake.json", "", 2}};
  const std::string dir = project.string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string from = *c.from ? std::string(" --from ") + c.from : std::string();
    CmdRun r = tool("import " + dir + " --table devices " + fixture(c.file).string() + from);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.rfind("LoRaWAN_Gateway.xml: " + std::to_string(c.devices) + " devices imported from ", 0), 0u)
        << r.out;
    r = tool("compile " + dir);
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string imported = gateway();
    const fs::path json = tmp.path() / "back.json";
    r = tool("export " + dir + " --table devices --to tts-json -o " + json.string());
    ASSERT_EQ(r.code, 0) << r.out;
    r = tool("import " + dir + " --table devices " + json.string());
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(gateway(), imported);
    // The CSV, one method per file: the OTAA devices replace the table, the ABP ones
    // follow them (each list has its OTAA devices first). Only the RX2 data rate,
    // which the CSV does not carry, may be lost, and then a note says so.
    const fs::path otaa = tmp.path() / "otaa.csv", abp = tmp.path() / "abp.csv";
    const CmdRun o = tool("export " + dir + " --table devices --to tts-csv --activation otaa -o " + otaa.string());
    ASSERT_EQ(o.code, 0) << o.out;
    const CmdRun a = tool("export " + dir + " --table devices --to tts-csv --activation abp -o " + abp.string());
    const bool noted = (o.out + a.out).find("note: ") != std::string::npos;
    r = tool("import " + dir + " --table devices " + otaa.string());
    ASSERT_EQ(r.code, 0) << r.out;
    if (a.code == 0) {
      r = tool("import " + dir + " --table devices --append " + abp.string());
      ASSERT_EQ(r.code, 0) << r.out;
    } else {
      EXPECT_NE(a.out.find("error: there is no device to export"), std::string::npos) << a.out;
    }
    // An appended device takes the class the file says, "A" for a table's "" (the same
    // class to the compiler).
    const auto classA = [](std::string xml) {
      for (std::size_t at; (at = xml.find("Class=\"\"")) != std::string::npos;) xml.replace(at, 8, "Class=\"A\"");
      return xml;
    };
    if (!noted) {
      EXPECT_EQ(classA(gateway()), classA(imported));
    }
  }
}

// A CSV for The Things Stack holds one activation method: the example project's table
// of both is refused with the two ways out, and each method is written on its own.
TEST_F(ServerCommand, TtsCsvTakesOneActivationMethod) {
  const std::string dir = project.string();
  const fs::path out = tmp.path() / "devices.csv";
  CmdRun r = tool("export " + dir + " --table devices --to tts-csv -o " + out.string());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            "error: a CSV file for The Things Stack holds devices of one activation method, and the table holds both "
            "OTAA and ABP devices: export with --to tts-json, which carries both, or one method at a time with "
            "--activation otaa or --activation abp\n");
  EXPECT_FALSE(fs::exists(out));
  for (const char* method : {"otaa", "abp"}) {
    r = tool("export " + dir + " --table devices --to tts-csv --activation " + method + " -o " + out.string());
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string text = slurp(out);
    EXPECT_EQ(text.find(";;"), std::string::npos) << text;
    EXPECT_EQ(text.find("supports_join"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(method) == "otaa" ? ";app_key;" : ";dev_addr;app_s_key;f_nwk_s_int_key;"),
              std::string::npos)
        << text;
  }
  r = tool("export " + dir + " --table devices --activation abp");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("error: --activation goes with --to"), std::string::npos) << r.out;
}

TEST_F(ServerCommand, AProblemLeavesTheProjectAsItWas) {
  const std::string before = gateway();
  const fs::path list = tmp.path() / "bad.csv";
  std::ofstream(list, std::ios::binary) << "dev_eui;app_key;dev_addr\n"
                                           "70B3D57ED0041A01;8A4F1C2D3E5B6A7980A1B2C3D4E5F60;\n"
                                           "70B3D57ED0041A02;8A4F1C2D3E5B6A7980A1B2C3D4E5F607;26011BDX\n";
  const CmdRun r = tool("import " + project.string() + " --table devices " + list.string() + " --from tts-csv");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, list.string() + ": line 2, column app_key: Error Device 1!! Application Key must have 16 bytes "
                                   "(32 characters)\n" +
                       list.string() + ": line 3, column dev_addr: Error Device 2!! Device Address must have only "
                                       "valid chatacter (0..9 and A..F)\n"
                                       "2 problems; the project was not changed\n");
  EXPECT_EQ(gateway(), before);
}

TEST_F(ServerCommand, TheTwoValuesTheServersDoNotCarry) {
  const CmdRun r = tool("import " + project.string() + " --table devices " + fixture("tts_comma.csv").string() +
                        " --append --diag-timeout 30000 --first-dev-addr 26011BD9");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string list = fixture("tts_comma.csv").string();
  // 26011BDA is the first example device's: the next free one is taken.
  EXPECT_NE(r.out.find(list + ": line 2: Device Address 26011BD9 given (the device has not joined yet)\n" + list +
                       ": line 3: Device Address 26011BDB given (the device has not joined yet)\n"),
            std::string::npos)
      << r.out;
  const CmdRun csv = tool("export " + project.string() + " --table devices");
  EXPECT_NE(csv.out.find("Y,0004A30B001C0530,800000000000000C,\"meter, hall\",Over-the-Air Activation [OTAA],,,"
                         "E307CC06F5B60B2C9E11BF640B1BF5D3,26011BD9,A,30000,,\r\n"),
            std::string::npos)
      << csv.out;
}

TEST_F(ServerCommand, WrongOptionsChangeNothing) {
  const std::string before = gateway();
  const std::string dir = project.string();
  const std::string list = fixture("tts_comma.csv").string();
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"import " + dir + " --table devices " + list + " --from ttn",
       "error: unknown format \"ttn\": use tts-csv, tts-json or chirpstack-json"},
      {"import " + dir + " --table devices " + list + " --first-dev-addr 1",
       "error: --first-dev-addr: The first Device Address must be 8 hexadecimal digits."},
      {"import " + dir + " --table devices " + list + " --diag-timeout -5",
       "error: --diag-timeout: The Diag. TimeOut must be a whole number from 0 to 4294967295."},
      {"import " + dir + " --table uplink " + list + " --from tts-csv",
       "error: --from reads the device table only (--table devices)"},
      {"export " + dir + " --table devices --to chirpstack-json",
       "error: the format chirpstack-json cannot be written; use tts-csv or tts-json"},
      {"export " + dir + " --table devices --to csv",
       "error: unknown format \"csv\": use tts-csv, tts-json or chirpstack-json"},
  };
  for (const Case& c : cases) {
    const CmdRun r = tool(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  // The table's own CSV takes no server options.
  const fs::path own = tmp.path() / "own.csv";
  ASSERT_EQ(tool("export " + dir + " --table devices -o " + own.string()).code, 0);
  const CmdRun r = tool("import " + dir + " --table devices " + own.string() + " --diag-timeout 5");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_EQ(gateway(), before);
}

}  // namespace
