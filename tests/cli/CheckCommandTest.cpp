// tq520 check and check --all judge what the compiler will read, and tq520 compile tells
// what they find.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/app/ProjectCheck.hpp"
#include "core/image/Compiler.hpp"
#include "core/image/Decoder.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"
#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write(const fs::path& f, const std::string& text) { std::ofstream(f, std::ios::binary) << text; }

tq520::test::ProgramRun run_tq520(const std::vector<std::string>& args) {
  return tq520::test::run_program(tq520::test::built_program("tq520"), args);
}

class CheckCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    project = tmp.path() / "p";
    fs::copy(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant", project);
  }
  tq520::test::TempDir tmp;
  fs::path project;
};

// What check --all adds after the files' own lines: the data map's warnings (the example
// has downlink rules and Modbus writes reading bytes that nothing writes).
std::string map_lines(const fs::path& project) {
  tq520::TextTable english;
  tq520::Fill_English_Texts(english);
  std::string lines;
  for (const tq520::CheckLine& l : tq520::data_map_lines(project, english)) lines += l.line + "\n";
  return lines;
}

const std::string kRowTail =
    R"( Port="502" Slave_ID="1" Address="0" NPoint="1" PollTime="1000" MaxError="0" Position="0" Bit="" Mnemonic=""/>)";

}  // namespace

// A hand-edited file: a disabled empty row, then a row whose type is no item of the
// list. The compiler reads both lists to their ends and would send that row with
// function code 0, so check must refuse it.
TEST_F(CheckCommand, JudgesTheRowsBelowAnEmptyRow) {
  write(project / "ModbusTCPM_SetAccess.xml",
        "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read>"
        R"(<row Enable="N" IP_Address="" Port="" Slave_ID="" Type="" Address="" NPoint="" )"
        R"(PollTime="" MaxError="" Position="" Bit="" Mnemonic=""/>)"
        R"(<row Enable="Y" IP_Address="10.0.0.1" Type="Bogus")" + kRowTail +
        "</Modbus_Read><Modbus_Write/></PROFINET_Master_to_Modbus_TCP_Master>");
  const std::string typeLine =
      "Error row 2!! [Modbus Read] Type must be Coil Status or Input Status or Holding Register or "
      "Input Register";

  const auto check = run_tq520({"check", project.string()});
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find("ModbusTCPM_SetAccess.xml: " + typeLine + "\n"), std::string::npos)
      << check.out;

  const auto all = run_tq520({"check", "--all", project.string()});
  EXPECT_EQ(all.exitCode, 1);
  EXPECT_EQ(all.out, "ModbusTCPM_SetAccess.xml:modbus-read:2:Type: " + typeLine + "\n" +
                         map_lines(project) + "1 problem\n");

  // What the check refuses compiles into a request the device cannot send; compile says
  // so and still writes its images.
  const auto compile = run_tq520({"compile", project.string()});
  EXPECT_EQ(compile.exitCode, 0) << compile.err;
  EXPECT_NE(compile.err.find("warning: ModbusTCPM_SetAccess.xml:modbus-read:2:Type: " + typeLine + "\n"),
            std::string::npos)
      << compile.err;
  const auto r = tq520::image::Compile_Banks(project);
  ASSERT_TRUE(r.ok) << r.error;
  const auto inspection = tq520::image::Inspect_Banks(&r.banks.bank1, &r.banks.bank2);
  ASSERT_EQ(inspection.problems.size(), 1u);
  EXPECT_NE(inspection.problems[0].find("function code 0 is not a Modbus request"), std::string::npos)
      << inspection.problems[0];
}

// A Device EUI that repeats an earlier one is a warning: listed, counted as no problem,
// no change of the exit code; the one-line check does not show it.
TEST_F(CheckCommand, RepeatedDeviceEUIIsAWarning) {
  std::string lora = slurp(project / "LoRaWAN_Gateway.xml");
  lora.replace(lora.find("70B3D57ED0041A03"), 16, "70b3d57ed0041a01");
  write(project / "LoRaWAN_Gateway.xml", lora);

  const auto all = run_tq520({"check", "--all", project.string()});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(all.out,
            "warning: LoRaWAN_Gateway.xml:devices:3:DeviceEUI: Warning Device 3!! Its Device EUI "
            "repeats the Device EUI of Device 1\n" +
                map_lines(project) + "0 problems\n");
  const auto check = run_tq520({"check", project.string()});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.out, "ParGen.xml: OK\nLoRaWAN_Gateway.xml: OK\nModbusTCPM_SetAccess.xml: OK\n");

  const auto compile = run_tq520({"compile", project.string()});
  EXPECT_EQ(compile.exitCode, 0);
  EXPECT_EQ(compile.err,
            "warning: LoRaWAN_Gateway.xml:devices:3:DeviceEUI: Warning Device 3!! Its Device EUI "
            "repeats the Device EUI of Device 1\n");
}

// The window program's "Update Device" takes its lines from the same core function as
// check --all; the first problems it shows leave the warnings out.
TEST_F(CheckCommand, FirstProblemsAreTheLinesOfCheckAllWithoutWarnings) {
  std::string lora = slurp(project / "LoRaWAN_Gateway.xml");
  lora.replace(lora.find("70B3D57ED0041A02"), 16, "70B3D57ED0041A01");
  write(project / "LoRaWAN_Gateway.xml", lora);
  std::string modbus = slurp(project / "ModbusTCPM_SetAccess.xml");
  for (int i = 0; i < 2; ++i) modbus.replace(modbus.find("Port=\"502\""), 10, "Port=\"x\"");
  write(project / "ModbusTCPM_SetAccess.xml", modbus);

  tq520::TextTable english;
  tq520::Fill_English_Texts(english);
  std::string lines;
  for (const tq520::CheckLine& l : tq520::check_project_all(project, english)) lines += l.line + "\n";
  EXPECT_EQ(run_tq520({"check", "--all", project.string()}).out,
            lines + map_lines(project) + "2 problems\n");

  const auto first = tq520::first_project_problems(project, english, 2);
  ASSERT_EQ(first.size(), 2u);
  for (const tq520::CheckLine& l : first) {
    EXPECT_FALSE(l.warning);
    EXPECT_EQ(l.code, 1);
    EXPECT_EQ(l.file, "ModbusTCPM_SetAccess.xml");
  }
  EXPECT_EQ(lines.find("warning: LoRaWAN_Gateway.xml:devices:2:DeviceEUI:"), 0u) << lines;
  EXPECT_NE(lines.find(first[1].line), std::string::npos);
  EXPECT_TRUE(tq520::first_project_problems(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant",
                                            english, 5)
                  .empty());
}

// tq520 compile parses the LoRaWAN file once for its checks and its compilation. Whatever
// the files hold, it must print exactly the lines check --all finds and write exactly the
// banks the window program compiles from the same folder, both of which read the files on
// their own; where the LoRaWAN file cannot be parsed, each says why in its own words.
TEST_F(CheckCommand, CompileSaysAndWritesWhatTheSeparateReadsGive) {
  const std::string lora = slurp(project / "LoRaWAN_Gateway.xml");
  const std::string pargen = slurp(project / "ParGen.xml");
  const std::string modbus = slurp(project / "ModbusTCPM_SetAccess.xml");
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  struct Case {
    const char* name;
    std::string pargen, lora;  // empty: the example's; "-": no file
    std::string modbus;        // empty: the example's
  };
  const std::vector<Case> cases = {
      {"example", "", "", ""},
      {"bad rows", "", replaced(replaced(lora, "70B3D57ED0041A02", "70B3D57ED0041A01"), "StartBit=\"1\"", "StartBit=\"x\""),
       replaced(modbus, "Port=\"502\"", "Port=\"x\"")},
      {"missing attribute", "", replaced(lora, "DeviceEUI=\"70B3D57ED0041A01\"", ""), ""},
      {"not well-formed", "", lora.substr(0, lora.size() / 2), ""},
      {"no LoRaWAN file", "", "-", ""},
      {"end node", replaced(pargen, "<LoRaWAN_Mode>Gateway<", "<LoRaWAN_Mode>End Node<"), "", ""},
  };
  tq520::TextTable english;
  tq520::Fill_English_Texts(english);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(project / "ParGen.xml", c.pargen.empty() ? pargen : c.pargen);
    write(project / "ModbusTCPM_SetAccess.xml", c.modbus.empty() ? modbus : c.modbus);
    std::error_code ec;
    fs::remove(project / "LoRaWAN_Gateway.xml", ec);
    if (c.lora != "-") write(project / "LoRaWAN_Gateway.xml", c.lora.empty() ? lora : c.lora);
    fs::remove_all(project / "bin", ec);

    std::string expected;
    for (const tq520::CheckLine& l : tq520::check_project_all(project, english))
      expected += (l.warning ? "" : "warning: ") + tq520::escape_text(l.line, tq520::Escaping::OneLine) + "\n";
    const tq520::image::CompileResult r = tq520::image::Compile_Banks(project);
    if (!r.ok) expected += "error: " + tq520::escape_text(r.error, tq520::Escaping::OneLine) + "\n";

    const auto compile = run_tq520({"compile", project.string()});
    EXPECT_EQ(compile.err, expected);
    EXPECT_EQ(compile.exitCode, r.ok ? 0 : 1);
    if (!r.ok) continue;
    EXPECT_EQ(slurp(project / "bin" / "bank1.bin"), std::string(r.banks.bank1.begin(), r.banks.bank1.end()));
    EXPECT_EQ(slurp(project / "bin" / "bank2.bin"), std::string(r.banks.bank2.begin(), r.banks.bank2.end()));
  }
}

// compile --strict is for scripts and build servers: a problem that check --all finds
// stops it before anything is written, a warning does not. Without --strict the same
// project compiles (the value cut to its field) with the problem as a warning.
TEST_F(CheckCommand, StrictCompileWritesNothingWhenTheChecksFindAProblem) {
  std::string modbus = slurp(project / "ModbusTCPM_SetAccess.xml");
  modbus.replace(modbus.find("Slave_ID=\"1\""), 12, "Slave_ID=\"999\"");
  write(project / "ModbusTCPM_SetAccess.xml", modbus);
  std::string lora = slurp(project / "LoRaWAN_Gateway.xml");
  lora.replace(lora.find("70B3D57ED0041A03"), 16, "70b3d57ed0041a01");  // a warning
  write(project / "LoRaWAN_Gateway.xml", lora);
  const fs::path bank1 = project / "bin" / "bank1.bin";

  const auto strict = run_tq520({"compile", "--strict", project.string()});
  EXPECT_EQ(strict.exitCode, 1) << strict.err;
  EXPECT_TRUE(strict.out.empty()) << strict.out;
  EXPECT_NE(strict.err.find("warning: LoRaWAN_Gateway.xml:devices:3:DeviceEUI: "), std::string::npos)
      << strict.err;
  EXPECT_NE(strict.err.find("\nerror: ModbusTCPM_SetAccess.xml:modbus-read:1:Slave_ID: "), std::string::npos)
      << strict.err;
  EXPECT_NE(strict.err.find("\nerror: 1 problem found by the checks; nothing was written\n"),
            std::string::npos)
      << strict.err;
  EXPECT_FALSE(fs::exists(bank1));

  // The images of the last good compilation stay as they were.
  fs::create_directories(project / "bin");
  write(bank1, "last good");
  EXPECT_EQ(run_tq520({"compile", "--strict", project.string()}).exitCode, 1);
  EXPECT_EQ(slurp(bank1), "last good");

  const auto plain = run_tq520({"compile", project.string()});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_NE(plain.err.find("warning: ModbusTCPM_SetAccess.xml:modbus-read:1:Slave_ID: "), std::string::npos)
      << plain.err;
  EXPECT_EQ(fs::file_size(bank1), 2048u);

  // Only warnings left: strict compiles.
  write(project / "ModbusTCPM_SetAccess.xml", slurp(fs::path(TQ520_SOURCE_DIR) / "examples" /
                                                     "Demo_Plant" / "ModbusTCPM_SetAccess.xml"));
  fs::remove(bank1);
  const auto sound = run_tq520({"compile", "--strict", project.string()});
  EXPECT_EQ(sound.exitCode, 0) << sound.err;
  EXPECT_EQ(sound.err.find("error:"), std::string::npos) << sound.err;
  EXPECT_EQ(fs::file_size(bank1), 2048u);
}

// The network server's values are judged as the dialog's OK judges them.
TEST_F(CheckCommand, JudgesTheNetworkServer) {
  const std::string pargen = slurp(project / "ParGen.xml");
  const struct {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"<LoRaWAN_Server_Port_Up>1780<", "<LoRaWAN_Server_Port_Up>0<",
       "Error LoRaWAN!! Uplink Port must be between 1 and 65535"},
      {"<LoRaWAN_KeepAlive_Interval>10<", "<LoRaWAN_KeepAlive_Interval>86400<",
       "Error LoRaWAN!! Keep-alive Interval must be between 1 and 3600 seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string edited = pargen;
    ASSERT_NE(edited.find(c.from), std::string::npos);
    edited.replace(edited.find(c.from), std::string(c.from).size(), c.to);
    write(project / "ParGen.xml", edited);
    const auto check = run_tq520({"check", project.string()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find(std::string("ParGen.xml: ") + c.message + "\n"), std::string::npos) << check.out;
  }
}
