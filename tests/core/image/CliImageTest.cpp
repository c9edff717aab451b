// tq520 compile and tq520 inspect, end to end through the real program.
#include <gtest/gtest.h>

#include "ImageTestSupport.hpp"
#include "support/Programs.hpp"

namespace tq520::image::test {
namespace {

const fs::path kExample = fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant";
const fs::path kGolden = fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "image" / "golden" / "Demo_Plant";

struct Outcome {
  int exit = -1;
  std::string out, err;
};

Outcome tq520(const std::vector<std::string>& args) {
  const auto run = tq520::test::run_program(tq520::test::built_program("tq520"), args);
  return {run.exitCode, run.out, run.err};  // a crash is -1, never an exit code
}

void copy_example(const fs::path& to) {
  fs::create_directories(to);
  for (const char* f : {"ParGen.xml", "LoRaWAN_Gateway.xml", "ModbusTCPM_SetAccess.xml"})
    fs::copy_file(kExample / f, to / f);
}

TEST(CliCompile, WritesTheGoldenImagesAndPrintsSizesAndChecksum) {
  TempDir dir;
  const fs::path project = dir.path() / "Demo Plant";  // a blank in the path
  copy_example(project);
  const Outcome r = tq520({"compile", project.string()});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "bank1.bin: 2048 bytes\nbank2.bin: 39124 bytes\nbank 1 checksum: 10167 (0x000027B7)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(project / "bin" / "bank1.bin"), read_file(kGolden / "bank1.bin"));
  EXPECT_EQ(read_file(project / "bin" / "bank2.bin"), read_file(kGolden / "bank2.bin"));

  // The same function as the window program: identical images in process.
  const CompileResult inProcess = Compile_Banks(project);
  ASSERT_TRUE(inProcess.ok);
  EXPECT_EQ(inProcess.banks.bank2, read_file(project / "bin" / "bank2.bin"));
}

TEST(CliCompile, EveryFailureLeavesTheLastGoodImagesUntouched) {
  TempDir dir;
  const fs::path project = dir.path() / "p";
  copy_example(project);
  ASSERT_EQ(tq520({"compile", project.string()}).exit, 0);
  const auto good1 = read_file(project / "bin" / "bank1.bin");
  const auto good2 = read_file(project / "bin" / "bank2.bin");
  const auto pargen = read_text(project / "ParGen.xml");
  const auto lora = read_text(project / "LoRaWAN_Gateway.xml");
  const auto modbus = read_text(project / "ModbusTCPM_SetAccess.xml");

  std::string manyRequests;
  for (int i = 0; i < 1025; ++i) manyRequests += read_row("");
  const struct {
    const char* name;
    const char* file;
    std::string text;
    const char* message;
  } cases[] = {
      {"ParGenNotWellFormed", "ParGen.xml", "<Par_Gen><WiFi_SSID>x</Par_Gen>", "ParGen.xml"},
      {"LoRaWANStructure", "LoRaWAN_Gateway.xml", "<LoRaWAN_Gateway/>", "LoRaWAN_Devices_List"},
      {"ModbusAddress", "ModbusTCPM_SetAccess.xml", modbus_xml(read_row("IP_Address=\"1.2.3\""), ""),
       "Modbus_Read row 1"},
      {"ModbusLimit", "ModbusTCPM_SetAccess.xml", modbus_xml(manyRequests, ""), "1024"},
      // A value quoted in the reason must not break the one line.
      {"ValueWithLineBreak", "ModbusTCPM_SetAccess.xml",
       modbus_xml(read_row("Slave_ID=\"1&#13;&#10;error: 2\""), ""), "Slave_ID \"1\\r\\nerror: 2\""},
      {"Bank2Limit", "LoRaWAN_Gateway.xml",
       lorawan_xml(device_xml(kAbpDevice, uplink("ValueTest=\"" + std::string(500000, 'x') + "\""), "")),
       "524288"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(project / c.file, c.text);
    const Outcome r = tq520({"compile", project.string()});
    EXPECT_NE(r.exit, 0);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    // The check's findings come first, each a line of its own; the failure is the last line.
    ASSERT_EQ(r.err.back(), '\n');
    const auto last = r.err.rfind('\n', r.err.size() - 2) + 1;  // 0 when one line
    const std::string error = r.err.substr(last);
    EXPECT_EQ(error.rfind("error: ", 0), 0u) << r.err;
    EXPECT_NE(error.find(c.message), std::string::npos) << r.err;
    for (std::size_t at = 0; at < last; at = r.err.find('\n', at) + 1)
      EXPECT_EQ(r.err.compare(at, 9, "warning: "), 0) << r.err;
    EXPECT_EQ(read_file(project / "bin" / "bank1.bin"), good1);
    EXPECT_EQ(read_file(project / "bin" / "bank2.bin"), good2);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(project / "bin")) ++entries;
    EXPECT_EQ(entries, 2u);
    write_file(project / "ParGen.xml", pargen);
    write_file(project / "LoRaWAN_Gateway.xml", lora);
    write_file(project / "ModbusTCPM_SetAccess.xml", modbus);
  }
}

// What check --all finds is printed as warnings; the images and the exit code are those
// of the compilation alone.
TEST(CliCompile, PrintsTheCheckProblemsAsWarnings) {
  TempDir dir;
  const fs::path project = dir.path() / "p";
  copy_example(project);
  // A read request of 126 registers is refused by the editor but compiles; a
  // disabled row without an address would be dropped by the editor's save.
  write_file(project / "ModbusTCPM_SetAccess.xml",
             modbus_xml(read_row("Enable=\"N\" IP_Address=\"\"") + read_row("NPoint=\"126\""), ""));
  const Outcome r = tq520({"compile", project.string()});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.err,
            "warning: ModbusTCPM_SetAccess.xml:modbus-read:1:IP_Address: Error row 1!! [Modbus Read] "
            "The row holds data but no Slave IP Address\n"
            "warning: ModbusTCPM_SetAccess.xml:modbus-read:2:NPoint: Error row 2!! [Modbus Read] "
            "NPoint must be between 1 and 125\n");
  EXPECT_EQ(r.out.rfind("bank1.bin: 2048 bytes\n", 0), 0u) << r.out;
  const Outcome check = tq520({"check", "--all", project.string()});
  EXPECT_EQ(check.exit, 1);
  EXPECT_NE(check.out.find(r.err.substr(9, r.err.find('\n') - 8)), std::string::npos) << check.out;
  EXPECT_TRUE(fs::exists(project / "bin" / "bank2.bin"));
}

TEST(CliCompile, MissingFolderOrArgument) {
  TempDir dir;
  const Outcome r = tq520({"compile", (dir.path() / "absent").string()});
  EXPECT_NE(r.exit, 0);
  EXPECT_EQ(r.err.rfind("error: project folder not found", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(dir.path() / "absent"));
  EXPECT_NE(tq520({"compile"}).exit, 0);
}

TEST(CliInspect, DecodesAProjectAndTheTwoFiles) {
  TempDir dir;
  const fs::path project = dir.path() / "p";
  fs::create_directories(project / "bin");
  fs::copy_file(kGolden / "bank1.bin", project / "bin" / "bank1.bin");
  fs::copy_file(kGolden / "bank2.bin", project / "bin" / "bank2.bin");

  const Outcome text = tq520({"inspect", project.string()});
  EXPECT_EQ(text.exit, 0) << text.err;
  EXPECT_NE(text.out.find("device_address: 26011BDA"), std::string::npos);
  EXPECT_NE(text.out.find("slave_ip_address: 192.168.10.50"), std::string::npos);
  EXPECT_NE(text.out.find("problems: (none)"), std::string::npos);

  const Outcome json = tq520({"inspect", "--json", (project / "bin" / "bank1.bin").string(),
                          (project / "bin" / "bank2.bin").string()});
  EXPECT_EQ(json.exit, 0) << json.err;
  std::string why;
  EXPECT_TRUE(json_valid(json.out, &why)) << why;
  EXPECT_NE(json.out.find("\"problems\": []"), std::string::npos);
}

TEST(CliInspect, DamagedImagesAreReportedNotFatal) {
  TempDir dir;
  const auto b2 = read_file(kGolden / "bank2.bin");
  const fs::path f1 = dir.path() / "b1.bin", f2 = dir.path() / "b2.bin";
  write_file(f1, "short");
  write_file(f2, std::string(b2.begin(), b2.begin() + 33000));
  const Outcome r = tq520({"inspect", "--json", f1.string(), f2.string()});
  EXPECT_EQ(r.exit, 1) << r.err;
  std::string why;
  EXPECT_TRUE(json_valid(r.out, &why)) << why;
  EXPECT_NE(r.out.find("bank 1 holds 5 bytes instead of 2048"), std::string::npos);

  const Outcome missing = tq520({"inspect", f1.string(), (dir.path() / "none.bin").string()});
  EXPECT_EQ(missing.exit, 2);
  EXPECT_EQ(missing.err.rfind("error: ", 0), 0u);
  // Nothing to read exits like check does for a file it cannot read.
  fs::create_directories(dir.path() / "empty");
  for (const fs::path& p : {dir.path() / "empty", dir.path() / "absent"}) {
    const Outcome none = tq520({"inspect", p.string()});
    EXPECT_EQ(none.exit, 2) << p;
    EXPECT_EQ(none.err.rfind("error: ", 0), 0u) << none.err;
  }

  // An oversized bank 2 is decoded and reported; a file far beyond any image is refused
  // before its counts can make the decoder build a report of millions of records.
  std::string over(600000, '\0');
  over[32768] = over[32769] = over[32770] = over[32771] = '\xFF';  // 4294967295 devices
  write_file(f2, over);
  const Outcome big = tq520({"inspect", f1.string(), f2.string()});
  EXPECT_EQ(big.exit, 1) << big.err;
  EXPECT_NE(big.out.find("bank 2 holds 600000 bytes, more than its limit of 524288"),
            std::string::npos);
  write_file(f2, std::string(2 * 524288 + 1, '\0'));
  const Outcome huge = tq520({"inspect", f1.string(), f2.string()});
  EXPECT_EQ(huge.exit, 2);
  EXPECT_NE(huge.err.find("too large"), std::string::npos) << huge.err;
}

}  // namespace
}  // namespace tq520::image::test
