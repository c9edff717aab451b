// Whole compilations: the golden example, determinism, the bank 2 limit, and saving
// (both files replaced together, or neither).
#include <gtest/gtest.h>

#include "ImageTestSupport.hpp"
#include "support/Links.hpp"
#include "core/params/ParGen.hpp"

namespace tq520::image::test {
namespace {

const fs::path kExample = fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant";
const fs::path kGolden = fs::path(TQ520_SOURCE_DIR) / "tests" / "core" / "image" / "golden" / "Demo_Plant";

TEST(Compile, ExampleProjectMatchesItsGoldenImages) {
  const CompileResult r = Compile_Banks(kExample);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.banks.bank1, read_file(kGolden / "bank1.bin"));
  EXPECT_EQ(r.banks.bank2, read_file(kGolden / "bank2.bin"));
  EXPECT_EQ(r.banks.bank2.size(), 39124u);
  EXPECT_EQ(slice(r.banks.bank1, 2044, 4), hex("B7 27 00 00"));  // 10167
}

// The example's parameter file is byte for byte what the parameter dialog writes when it
// saves the same values, so the golden images stand for a project made with the editors.
TEST(Compile, ExampleParameterFileIsAsTheDialogWritesIt) {
  const ParGenLoad loaded = load_par_gen(kExample / "ParGen.xml");
  ASSERT_TRUE(loaded.ok) << loaded.error;
  TempDir dir;
  ASSERT_TRUE(save_par_gen(loaded.values, dir.path() / "ParGen.xml"));
  EXPECT_EQ(read_text(dir.path() / "ParGen.xml"), read_text(kExample / "ParGen.xml"));
}

TEST(Compile, SameFilesGiveIdenticalImages) {
  const CompileResult a = Compile_Banks(kExample);
  const CompileResult b = Compile_Banks(kExample);
  // A compilation in between with other settings must not leak into the next one.
  const CompileResult other = compile_files(
      pargen_xml("<LoRaWAN_Mode>End Node</LoRaWAN_Mode><LoRaWAN_RF_Band>US915</LoRaWAN_RF_Band>"
                 "<LoRaWAN_Server_Address>other</LoRaWAN_Server_Address>"),
      "", "");
  ASSERT_TRUE(other.ok);
  const CompileResult c = Compile_Banks(kExample);
  ASSERT_TRUE(a.ok && b.ok && c.ok);
  EXPECT_EQ(a.banks.bank1, b.banks.bank1);
  EXPECT_EQ(a.banks.bank2, b.banks.bank2);
  EXPECT_EQ(a.banks.bank2, c.banks.bank2);
  // A project without a parameter file gets the same text whatever ran before.
  EXPECT_EQ(compile_files("", "", "").banks.bank2, compile_files("", "", "").banks.bank2);
}

TEST(Compile, MissingFolderIsAnError) {
  const CompileResult r = Compile_Banks(fs::path(TQ520_SOURCE_DIR) / "no-such-project-folder");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("project folder not found"), std::string::npos);
}

// A folder of a project file's name, or a name that cannot be looked up (here a link to
// itself), aborts naming the file: it is neither skipped as absent nor misreported.
TEST(Compile, ProjectFileThatIsNotAFileIsNamed) {
  for (const bool loop : {false, true}) {
    for (const char* name : {"ParGen.xml", "LoRaWAN_Gateway.xml", "ModbusTCPM_SetAccess.xml"}) {
      SCOPED_TRACE(std::string(name) + (loop ? " (link loop)" : " (folder)"));
      TempDir dir;
      if (!loop) {
        fs::create_directories(dir.path() / name);
      } else if (const std::string why = tq520::test::make_symlink(name, dir.path() / name);
                 !why.empty()) {
        GTEST_SKIP() << "a link in a loop: " << why;
      }
      const CompileResult r = Compile_Banks(dir.path());
      EXPECT_FALSE(r.ok);
      EXPECT_NE(r.error.find(std::string("cannot read ") + (dir.path() / name).string()),
                std::string::npos)
          << r.error;
    }
  }
}

// With several files at fault, the compilation names the first of ParGen.xml, then
// LoRaWAN_Gateway.xml, then the Modbus file: the order a compilation reads them, however
// their reading is spread over threads.
TEST(Compile, TheFirstFileAtFaultInReadingOrderIsNamed) {
  const std::string broken = "<Broken";
  struct Case {
    bool pargen, lorawan, modbus;
    const char* named;
  } cases[] = {
      {true, true, true, "ParGen.xml"},          {true, false, true, "ParGen.xml"},
      {false, true, true, "LoRaWAN_Gateway.xml"}, {false, false, true, "ModbusTCPM_SetAccess.xml"},
      {false, true, false, "LoRaWAN_Gateway.xml"},
  };
  for (const Case& c : cases) {
    const CompileResult r = compile_files(c.pargen ? broken : "", c.lorawan ? broken : "",
                                          c.modbus ? broken : "");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind(c.named, 0), 0u) << c.named << " first: " << r.error;
    EXPECT_TRUE(r.banks.bank1.empty() && r.banks.bank2.empty());
  }
}

// One device with one uplink rule whose test value has `testBytes` characters.
std::string project_with_test_data(std::size_t testBytes) {
  return lorawan_xml(device_xml(
      kAbpDevice, uplink("ValueTest=\"" + std::string(testBytes, 'T') + "\""), ""));
}

TEST(Compile, Bank2LimitIsExact) {
  // 32768 + 36 + 96 + 24 + test data + the 5860 bytes of the EU868 text = 524288.
  const std::size_t fits = 524288 - 32768 - 36 - 96 - 24 - 5860;
  const CompileResult at = compile_files("", project_with_test_data(fits), "");
  ASSERT_TRUE(at.ok) << at.error;
  EXPECT_EQ(at.banks.bank2.size(), 524288u);
  EXPECT_EQ(at.banks.bank2.back(), 0);

  const CompileResult over = compile_files("", project_with_test_data(fits + 1), "");
  EXPECT_FALSE(over.ok);
  EXPECT_NE(over.error.find("524289"), std::string::npos) << over.error;
  EXPECT_NE(over.error.find("524288"), std::string::npos) << over.error;
}

TEST(Save, WritesBothFilesAndCreatesTheBinFolder) {
  TempDir dir;
  const CompileResult r = Compile_Banks(kExample);
  ASSERT_TRUE(r.ok);
  std::string error;
  ASSERT_TRUE(Save_Banks(r.banks, dir.path(), &error)) << error;
  EXPECT_EQ(read_file(dir.path() / "bin" / "bank1.bin"), r.banks.bank1);
  EXPECT_EQ(read_file(dir.path() / "bin" / "bank2.bin"), r.banks.bank2);
  // Nothing but the two files is left behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "bin")) ++entries;
  EXPECT_EQ(entries, 2u);
}

TEST(Save, FailureToReplaceBank2KeepsThePairOfTheLastGoodCompilation) {
  TempDir dir;
  const fs::path bin = dir.path() / "bin";
  fs::create_directories(bin);
  write_file(bin / "bank1.bin", "old bank 1");
  // A non-empty folder in the way of bank2.bin: the rename of bank 2 fails.
  fs::create_directories(bin / "bank2.bin" / "blocker");
  const CompileResult r = Compile_Banks(kExample);
  ASSERT_TRUE(r.ok);
  std::string error;
  EXPECT_FALSE(Save_Banks(r.banks, dir.path(), &error));
  EXPECT_NE(error.find("bank2.bin"), std::string::npos) << error;
  EXPECT_EQ(read_text(bin / "bank1.bin"), "old bank 1");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(bin)) ++entries;
  EXPECT_EQ(entries, 2u) << "temporary files are removed";
}

TEST(Save, RejectsBanksOfTheWrongSize) {
  TempDir dir;
  Banks banks;
  banks.bank1.assign(100, 0);
  std::string error;
  EXPECT_FALSE(Save_Banks(banks, dir.path(), &error));
  EXPECT_FALSE(fs::exists(dir.path() / "bin" / "bank1.bin"));
  banks.bank1.assign(2048, 0);
  banks.bank2.assign(524289, 0);
  EXPECT_FALSE(Save_Banks(banks, dir.path(), &error));
  EXPECT_FALSE(fs::exists(dir.path() / "bin" / "bank2.bin"));
}

}  // namespace
}  // namespace tq520::image::test

#include "core/image/Decoder.hpp"

namespace tq520::image::test {
namespace {

// Every value of the example's files replaced in turn by hostile texts: each compilation
// either succeeds with images whose structure holds, or aborts with a reason.
TEST(Compile, HostileValuesNeverBreakTheImages) {
  const char* hostile[] = {"", " ", "-1", "99999999999999999999999", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                           "&lt;&amp;&quot;", "\t7\t", "0x10", "4294967296",
                           "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "\xFF\xFE"};
  std::size_t compiled = 0, aborted = 0;
  for (const char* file : {"LoRaWAN_Gateway.xml", "ModbusTCPM_SetAccess.xml", "ParGen.xml"}) {
    const std::string original = read_text(kExample / file);
    const bool pargen = std::string(file) == "ParGen.xml";
    // Positions of the values: attribute values, or element texts in ParGen.xml.
    std::vector<std::pair<std::size_t, std::size_t>> values;
    for (std::size_t p = 0; p < original.size(); ++p) {
      if (!pargen && original.compare(p, 2, "=\"") == 0) {
        const std::size_t end = original.find('"', p + 2);
        values.emplace_back(p + 2, end);
        p = end;
      } else if (pargen && original[p] == '>' && p + 1 < original.size() && original[p + 1] != '\n') {
        const std::size_t end = original.find('<', p + 1);
        values.emplace_back(p + 1, end);
        p = end;
      }
    }
    ASSERT_GT(values.size(), 20u) << file;
    TempDir dir;
    for (const char* f : {"ParGen.xml", "LoRaWAN_Gateway.xml", "ModbusTCPM_SetAccess.xml"})
      fs::copy_file(kExample / f, dir.path() / f);
    for (const auto& [from, to] : values) {
      for (const char* h : hostile) {
        std::string text = original;
        text.replace(from, to - from, h);
        write_file(dir.path() / file, text);
        const CompileResult r = Compile_Banks(dir.path());
        if (!r.ok) {
          ++aborted;
          EXPECT_FALSE(r.error.empty());
          continue;
        }
        ++compiled;
        ASSERT_EQ(r.banks.bank1.size(), 2048u);
        ASSERT_LE(r.banks.bank2.size(), 524288u);
        const Inspection ins = Inspect_Banks(&r.banks.bank1, &r.banks.bank2);
        for (const std::string& p : ins.problems) {
          // A type the editor would not offer gives function code 0; nothing else may
          // look wrong.
          const bool fieldOnly = p.find("function code 0 is not") != std::string::npos;
          EXPECT_TRUE(fieldOnly) << file << " value \"" << h << "\": " << p;
        }
      }
    }
  }
  EXPECT_GT(compiled, 0u);
  EXPECT_GT(aborted, 0u);
}

}  // namespace
}  // namespace tq520::image::test
