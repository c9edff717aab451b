// tq520 frame: frames of the example project's devices made by an independent LoRaWAN
// implementation, in text and JSON, and the exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/frames/Vectors.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using tq520::test::frame_vector;

// Puts "frame" before the given arguments, so each case lists only the project folder and what
// follows. Runs the built tq520 and keeps its exit code, standard output and standard error apart.
tq520::test::ProgramRun frame(std::vector<std::string> args) {
  args.insert(args.begin(), "frame");
  return tq520::test::run_program(tq520::test::built_program("tq520"), args);
}

// The example project and the log in a folder of the system's own temporary folder, so
// their paths are the system's (an argument starting with '/' is an option on Windows).
class FrameCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant", project);
    fs::copy_file(tq520::test::frame_vectors_dir() / "demo_plant.log", log);
  }
  tq520::test::TempDir tmp;
  // Members are initialised in the order they are declared, and tmp comes first, so tmp.path()
  // already exists when these two paths are built.
  const fs::path project = tmp.path() / "Demo_Plant";
  const fs::path log = tmp.path() / "demo_plant.log";
};

// Gives the frame text stored under "phy" for the named vector. The tests pass it as an argument
// or write it as a line of a log.
std::string phy(const std::string& name) { return frame_vector(name).at("phy"); }

// Each wanted line is looked for anywhere in the output, so the order of lines and any other lines
// are left free. Rule 2's 16 hex digits are 8 bytes, so starting at byte 4 they end at byte 4 + 8
// − 1 = 11.
TEST_F(FrameCommand, AFrameOfTheExampleProjectInText) {
  const auto run = frame({project.string(), phy("abp_up_two_rules")});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  for (const char* want : {"Device: Device 1 (70B3D57ED0041A01)", "MIC: MIC OK",
                           "Payload (decrypted): 0111223344556677",
                           "UpLink Rule 1: applies; writes 11223344 to bytes 0..3",
                           "UpLink Rule 2: applies; writes 0111223344556677 to bytes 4..11",
                           "1 frame, 1 with MIC OK"})
    EXPECT_NE(run.out.find(want), std::string::npos) << want << "\n" << run.out;
}

TEST_F(FrameCommand, TheLogAsJson) {
  const auto run = frame({project.string(), "--format", "json", "--log", log.string()});
  // One failing frame is enough for exit 1, even though the log's other frames pass.
  EXPECT_EQ(run.exitCode, 1) << run.out;  // the last frame's key is wrong
  const std::string first =
      "[\n  {\"line\": 1, \"frame\": \"QNobASYABQACZUVwDVPEihmzrzOL\", \"type\": \"unconfirmed-up\", "
      "\"verdict\": \"mic-ok\", \"text\": \"MIC OK\", \"mic_ok\": true, \"device\": 1, "
      "\"dev_eui\": \"70B3D57ED0041A01\", \"dev_addr\": \"26011BDA\", \"tried\": [], \"fcnt\": 5, "
      "\"fport\": 2, \"fopts\": \"\", \"mac_commands\": \"\", \"payload\": \"0111223344556677\", "
      "\"rules\": [{\"row\": 1, \"applies\": true, \"reason\": \"applies\", \"code\": \"applies\"}, "
      "{\"row\": 2, \"applies\": true, \"reason\": \"applies\", \"code\": \"applies\"}], "
      "\"writes\": [{\"row\": 1, \"position\": 0, \"bytes\": \"11223344\"}, "
      "{\"row\": 2, \"position\": 4, \"bytes\": \"0111223344556677\"}], "
      "\"downlinks\": [{\"row\": 1, \"fport\": 3, \"start_byte\": 0, \"position\": 100, "
      "\"bytes\": \"0000\", \"known\": false}]},\n";
  // Only the first record is compared whole, together with the opening bracket and its
  // indentation.
  EXPECT_EQ(run.out.substr(0, first.size()), first);
  // The later records are matched as pieces, wherever they fall in the output.
  for (const char* want :
       {"\"type\": \"join-request\", \"verdict\": \"mic-ok\", \"text\": \"MIC OK\", \"mic_ok\": true, "
        "\"device\": 2, \"dev_eui\": \"70B3D57ED0041A02\"",
        "\"nwk_s_key\": \"49CE8C3D63EC4A28914F8F8DB070AB3C\"",
        "\"dev_addr\": \"01ABCDEF\", \"tried\": [], \"fcnt\": 1, \"fport\": 10",
        "\"fopts\": \"0206FF1A\", \"mac_commands\": \"LinkCheckReq, DevStatusAns FF1A\"",
        "\"verdict\": \"mic-failed\", \"text\": \"MIC fails with the key of Device 4 (70B3D57ED0041A04): "
        "the key is wrong or the frame was altered\", \"mic_ok\": false, \"device\": null, "
        "\"dev_eui\": \"\", \"dev_addr\": \"26012F10\", \"tried\": [4]"})
    EXPECT_NE(run.out.find(want), std::string::npos) << want << "\n" << run.out;
  // The output must end by closing the last record's downlinks array and the record itself, then
  // the outer array, each followed by a newline.
  EXPECT_EQ(run.out.substr(run.out.size() - 5), "]}\n]\n");
}

TEST_F(FrameCommand, ExitCodes) {
  // 200 hex zeros make 100 bytes, so CAFE sits at bytes 100 and 101. That is the position the
  // example's downlink rule reads, which the JSON above shows as unknown without a memory file.
  const auto memory = tmp.write("memory.hex", std::string(200, '0') + "CAFE");
  const auto badMemory = tmp.write("bad.hex", "XYZ");
  const auto emptyLog = tmp.write("empty.log", "# nothing\n");
  // The length 8 is given because the literal holds zero bytes, and a string built from a bare
  // pointer would stop at the first one. The header is followed by a valid frame, so only the
  // binary bytes make the log fail.
  const auto binaryLog = tmp.write("capture.pcap", std::string("\xD4\xC3\xB2\xA1\x02\x00\x04\x00", 8) + phy("abp_up_two_rules"));
  // A UTF-8 byte order mark before the only frame must not keep it from being read.
  const auto bomLog = tmp.write("bom.log", "\xEF\xBB\xBF" + phy("abp_up_two_rules") + "\n");
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* says;
    // When set, the message is looked for on standard error, and standard output must stay empty.
    bool onErrorStream = false;  // a whole-run error, never in the results
  };
  const std::string dir = project.string();
  // Each hex line is sized to trip one check. 10 digits make 5 bytes, too short. 9 digits are an
  // odd number. 18 digits plus 500 zeros make 9 + 250 = 259 bytes, past 255.
  const Case cases[] = {
      {{dir, phy("abp_up_two_rules"), phy("abp_confirmed_up_fopts")}, 0, "2 frames, 2 with MIC OK"},
      {{dir, phy("abp_up_wrong_key")}, 1, "MIC fails with the key of Device 4"},
      {{dir, phy("abp_up_flipped_mic")}, 1, "MIC fails with the key of Device 1"},
      {{dir, phy("otaa_join_request_wrong_key")}, 1, "MIC fails with the key of Device 2"},
      {{dir, phy("abp_up_fcnt_high")}, 1, "MIC fails"},
      {{dir, "--fcnt-high", "1", phy("abp_up_fcnt_high")}, 0, "Frame counter: 65541"},
      {{dir, "--memory", memory.string(), phy("abp_up_two_rules")}, 0, "the bytes CAFE at Start Byte 0"},
      // A line that is no frame exits 2 whatever is wrong with it: a broken capture is
      // told from a wrong key.
      {{dir, "40DA1B0126"}, 2, "too short"},
      {{dir, phy("abp_up_two_rules"), "zz!"}, 2, "neither hexadecimal digits nor base64"},
      {{dir, "40DA1B012"}, 2, "odd number of hexadecimal digits"},
      {{dir, "20" + std::string(40, '0')}, 2, "a join message of a length its type does not have"},
      {{dir, "40000000000F0100" + std::string(8, '0')}, 2, "FOptsLen runs past the MIC"},
      {{dir, "40DA1B01260101000200AA" + std::string(8, '0')}, 2, "FOpts together with FPort 0"},
      {{dir, "40DA1B012600010001" + std::string(2 * 250, '0')}, 2, "longer than 255 bytes"},
      {{dir, "--log", bomLog.string()}, 0, "1 frame, 1 with MIC OK"},
      {{dir, "--log", (tmp.path() / "missing.log").string()}, 2, "error: The log cannot be read", true},
      {{dir, "--log", emptyLog.string()}, 2, "it holds no frame", true},
      {{dir, "--format", "json", "--log", emptyLog.string()}, 2, "it holds no frame", true},
      {{dir, "--log", binaryLog.string()}, 2, "not a text file", true},
      {{dir, "--memory", badMemory.string(), phy("abp_up_two_rules")}, 2, "memory file cannot be read", true},
      {{(tmp.path() / "nothing").string(), phy("abp_up_two_rules")}, 2, "not a folder", true},
      {{dir}, 2, ""},
      {{dir, "--fcnt-high", "65536", phy("abp_up_two_rules")}, 2, ""},
  };
  for (const Case& c : cases) {
    std::string line;
    // Joins the arguments with spaces so that a failure names its case.
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const auto run = frame(c.args);
    EXPECT_EQ(run.exitCode, c.exit) << run.out << run.err;
    // An empty expected message is found at position 0 of any output, so the last two cases check
    // only the exit code.
    EXPECT_NE((c.onErrorStream ? run.err : run.out).find(c.says), std::string::npos) << run.out << run.err;
    if (c.onErrorStream) {
      EXPECT_EQ(run.out, "");
    }
  }
}

// Whatever bytes a log holds, the JSON is valid UTF-8 and the text shows no control
// byte a terminal would obey.
TEST_F(FrameCommand, BadLinesAreShownSafely) {
  // The second line holds ESC, BEL and a lone 0xFF byte, plus a valid two-byte UTF-8 letter. The
  // third is a packet whose data is a number.
  const auto log = tmp.write("dirty.log", phy("abp_up_two_rules") + "\nzz\x1B]0;owned\x07\xFF\xC3\xA8\n" +
                                              "{\"rxpk\":[{\"data\":5}]}\n");
  for (const char* format : {"text", "json"}) {
    SCOPED_TRACE(format);
    const auto run = frame({project.string(), "--format", format, "--log", log.string()});
    // Both bad lines are no frames, so the run exits 2 even though the first frame passes.
    EXPECT_EQ(run.exitCode, 2) << run.out;
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(run.out.find('\x07'), std::string::npos);
    EXPECT_EQ(run.out.find('\xFF'), std::string::npos);
    // Control bytes and the invalid byte must come out as \x escapes while the valid letter is
    // kept. In JSON the backslash is escaped again, so it appears doubled.
    const std::string shown = std::string(format) == "json" ? "zz\\\\x1B]0;owned\\\\x07\\\\xFF\xC3\xA8" : "zz\\x1B]0;owned\\x07\\xFF\xC3\xA8";
    EXPECT_NE(run.out.find(shown), std::string::npos) << run.out;
    // The numeric data field is reported as its own kind of problem, not as a frame that fails to
    // decode.
    EXPECT_NE(run.out.find("the packet's data is not a string"), std::string::npos) << run.out;
  }
}

}  // namespace
