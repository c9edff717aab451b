// tq520 diff: the three kinds of sides, the exit codes, the output of a reviewed change in
// both formats, keys kept out unless asked, and sent images that are damaged or missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/util/Json.hpp"
#include "support/ExampleProject.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using tq520::test::ProgramRun;

ProgramRun tq520_run(const std::vector<std::string>& args) {
  return tq520::test::run_program(tq520::test::built_program("tq520"), args);
}

void edit(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = tq520::test::read_file(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  tq520::test::write_file(file, text);
}

// The example project (its Modbus slaves on loopback), compiled, and its images kept as sent (as a successful update
// leaves them).
class DiffCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    project = tmp.path() / "Plant";
    tq520::test::copy_example_project(project);
    const ProgramRun compiled = tq520_run({"compile", project.string()});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    sent = project / "bin" / "sent";
    fs::create_directories(sent);
    fs::copy_file(project / "bin" / "bank1.bin", sent / "bank1.bin");
    fs::copy_file(project / "bin" / "bank2.bin", sent / "bank2.bin");
  }
  // One device's key and one Modbus request changed, as an engineer would between two
  // updates.
  void change_key_and_request() {
    edit(project / "LoRaWAN_Gateway.xml", "ApplicationKey=\"8A4F1C2D3E5B6A7980A1B2C3D4E5F607\"",
         "ApplicationKey=\"8A4F1C2D3E5B6A7980A1B2C3D4E5F6AA\"");
    edit(project / "ModbusTCPM_SetAccess.xml", "NPoint=\"20\" PollTime=\"500\"",
         "NPoint=\"24\" PollTime=\"500\"");
  }

  tq520::test::TempDir tmp;
  fs::path project, sent;
};

}  // namespace

TEST_F(DiffCommand, EveryKindOfSideAndNoChange) {
  const std::string p = project.string();
  const std::vector<std::vector<std::string>> same = {
      {"diff", p, p},                              // a project with itself
      {"diff", "sent", p},                         // the sent images with the project
      {"diff", p, "sent"},                         // the other way round
      {"diff", (project / "bin").string(), p},     // a folder of images with the project
      {"diff", sent.string(), (project / "bin").string()},
  };
  for (const auto& args : same) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    const ProgramRun r = tq520_run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "No changes since the last update.\n");
    EXPECT_EQ(r.err, "");
  }
  // Nothing was written into the project by the compilations of the comparisons.
  EXPECT_FALSE(fs::exists(project / "bin" / "sent" / "sent.xml"));
}

// The review of the example: one key and one request changed, exactly those two changes.
TEST_F(DiffCommand, AKeyAndARequestChangedAreExactlyTwoChanges) {
  change_key_and_request();
  const ProgramRun text = tq520_run({"diff", "sent", project.string()});
  EXPECT_EQ(text.exitCode, 1) << text.err;
  EXPECT_EQ(text.out,
            "1 device changed, 1 Modbus request changed\n"
            "\n"
            "Devices\n"
            "  Device 70B3D57ED0041A02 \"Valve-Ctrl-02\": changed\n"
            "    application_key: changed\n"
            "Modbus requests\n"
            "  Modbus request 127.0.0.51, slave 2, read coil status, address 100: changed\n"
            "    points: 20 \u2192 24\n");
  const ProgramRun json = tq520_run({"diff", "sent", project.string(), "--format", "json"});
  EXPECT_EQ(json.exitCode, 1);
  const tq520::JsonStream parsed = tq520::parse_json_stream(json.out);
  ASSERT_TRUE(parsed.ok()) << json.out;
  EXPECT_EQ(parsed.values[0].find("summary")->text, "1 device changed, 1 Modbus request changed");
  EXPECT_EQ(parsed.values[0].find("devices")->items.size(), 1u);
  EXPECT_EQ(parsed.values[0].find("modbus_requests")->items.size(), 1u);
}

TEST_F(DiffCommand, KeysOnlyWithShowKeys) {
  change_key_and_request();
  for (const std::string format : {"text", "json"})
    for (const bool show : {false, true}) {
      SCOPED_TRACE(format + (show ? " --show-keys" : ""));
      std::vector<std::string> args = {"diff", "sent", project.string(), "--format", format};
      if (show) args.push_back("--show-keys");
      const ProgramRun r = tq520_run(args);
      EXPECT_EQ(r.exitCode, 1);
      for (const char* key : {"8A4F1C2D3E5B6A7980A1B2C3D4E5F607", "8A4F1C2D3E5B6A7980A1B2C3D4E5F6AA"})
        EXPECT_EQ(r.out.find(key) != std::string::npos, show) << r.out;
    }
}

// A side that cannot be read or decoded: exit 2, each reason on standard error, nothing on
// standard output. A damaged image is reported as the inspector reports it.
TEST_F(DiffCommand, SidesThatCannotBeCompared) {
  const std::string p = project.string();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a flipped byte in the sent bank 1",
       [&] {
         std::string b = tq520::test::read_file(sent / "bank1.bin");
         b[40] ^= 1;
         tq520::test::write_file(sent / "bank1.bin", b);
       },
       {"diff", "sent", p}, "bank 1 checksum mismatch"},
      {"the same damaged images on both sides",
       [&] {
         std::string b = tq520::test::read_file(sent / "bank1.bin");
         b[40] ^= 1;
         tq520::test::write_file(sent / "bank1.bin", b);
       },
       {"diff", sent.string(), sent.string()}, "bank 1 checksum mismatch"},
      {"the sent bank 2 cut short",
       [&] {
         std::string b = tq520::test::read_file(sent / "bank2.bin");
         tq520::test::write_file(sent / "bank2.bin", b.substr(0, 1000));
       },
       {"diff", "sent", p}, "error: sent: bank 2 holds 1000 bytes: too short"},
      {"the sent bank 2 missing", [&] { fs::remove(sent / "bank2.bin"); }, {"diff", "sent", p},
       "bank2.bin: no such file"},
      {"nothing sent yet", [&] { fs::remove_all(sent); }, {"diff", "sent", p}, "no images have been sent"},
      {"sent on both sides", [] {}, {"diff", "sent", "sent"}, "must be a project folder"},
      {"no such folder", [] {}, {"diff", p + "-missing", p}, "is not a folder"},
      {"a project that does not compile",
       [&] { tq520::test::write_file(project / "ParGen.xml", "<Par_Gen><broken>"); },
       {"diff", (project / "bin").string(), p}, "ParGen.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(sent);
    fs::create_directories(sent);
    fs::copy_file(project / "bin" / "bank1.bin", sent / "bank1.bin");
    fs::copy_file(project / "bin" / "bank2.bin", sent / "bank2.bin");
    fs::copy_file(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant" / "ParGen.xml",
                  project / "ParGen.xml", fs::copy_options::overwrite_existing);
    c.arrange();
    const ProgramRun r = tq520_run(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
  }
}
