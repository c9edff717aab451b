// What only Windows does: the updater's file name, paths joined with backslashes and
// names outside ASCII, a command line with quotes, and the system's echo client.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "core/platform/Executable.hpp"
#include "core/platform/Icmp.hpp"
#include "core/platform/Process.hpp"
#include "core/update/UpdaterFile.hpp"
#include "support/Programs.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
using namespace tq520::update;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(Windows, ProgramsEndInExe) {
  EXPECT_EQ(executable_file_name("tq520"), "tq520.exe");
  EXPECT_EQ(executable_file_name(kUpdaterName), "Ethernet_Update.exe");
  EXPECT_EQ(current_executable_path().extension(), ".exe");
  EXPECT_TRUE(current_executable_path().has_root_name()) << "a drive such as C:";
  EXPECT_TRUE(graphical_session_available());
}

// Wine, and X servers used beside WSL, name a display for every program; windows go to
// the system's desktop all the same, so no display server is taken from the environment.
TEST(Windows, ADisplayInTheEnvironmentNamesNoDisplayServer) {
  ASSERT_EQ(_putenv_s("DISPLAY", ":0"), 0);
  ASSERT_EQ(_putenv_s("WAYLAND_DISPLAY", "wayland-0"), 0);
  EXPECT_TRUE(display_servers_named().empty());
  EXPECT_TRUE(graphical_session_available());
  _putenv_s("DISPLAY", "");
  _putenv_s("WAYLAND_DISPLAY", "");
}

TEST(Windows, PathsAreJoinedWithBackslashes) {
  const fs::path exeDir = L"C:\\Program Files\\Configurator";
  EXPECT_EQ(updater_program(exeDir).wstring(), L"C:\\Program Files\\Configurator\\Ethernet_Update.exe");
  EXPECT_EQ(updater_parameter_file(exeDir).wstring(),
            L"C:\\Program Files\\Configurator\\Ethernet_Update.xml");

  UpdateRequest r;
  r.ipAddress = "127.0.0.1";
  r.masterDir = exeDir / "MASTER";
  r.projectDir = exeDir / "PROJECTS" / "Plant A";
  pugi::xml_document doc;
  build_updater_parameters(doc, r);
  std::vector<std::string> files;
  for (pugi::xml_node op : doc.child("Ethernet_Update").child("Operations").children("Operation"))
    files.push_back(op.child("Ope_FileName").text().get());
  EXPECT_EQ(files, (std::vector<std::string>{
                       "C:\\Program Files\\Configurator\\MASTER\\SimTQ520.sim",
                       "C:\\Program Files\\Configurator\\PROJECTS\\Plant A\\bin\\bank1.bin",
                       "C:\\Program Files\\Configurator\\PROJECTS\\Plant A\\bin\\bank2.bin"}));
}

// A project folder whose name is not ASCII: the parameter file names it in UTF-8 and the
// updater's reader finds the very files again.
TEST(Windows, FolderNamesOutsideAsciiSurviveTheUpdaterFile) {
  tq520::test::TempDir dir;
  const fs::path project = dir.path() / u8"Anlage Müller 東京";
  fs::create_directories(project / "bin");
  tq520::test::write_file(project / "bin" / "bank1.bin", "1");
  tq520::test::write_file(project / "bin" / "bank2.bin", "2");
  UpdateRequest r;
  r.ipAddress = "127.0.0.1";
  r.option = kConfigurationOnly;
  r.masterDir = dir.path() / "MASTER";
  r.projectDir = project;
  std::string error;
  ASSERT_TRUE(Compile_XML_Parameter_New_Boot(r, dir.path(), &error)) << error;
  const UpdaterParametersResult read = read_updater_parameters(updater_parameter_file(dir.path()));
  ASSERT_TRUE(read.ok) << read.error;
  ASSERT_EQ(read.parameters.operations.size(), 2u);
  EXPECT_EQ(read.parameters.operations[0].fileName, project / "bin" / "bank1.bin");
  EXPECT_EQ(tq520::test::read_file(read.parameters.operations[1].fileName), "2");
}

// The parameter is the command line after the program's name: the program's C runtime
// splits it, so quotes hold an argument with blanks together.
TEST(Windows, TheParameterIsTheCommandLine) {
  const std::string name = "tq520-child-" + std::to_string(std::random_device{}());
  const auto r = Start_Program(test::test_child_program(),
                               "args " + name + " \"two words\" \"\" 3\\\"4 end", true, 10s);
  EXPECT_TRUE(r.ended);
  const fs::path file = fs::temp_directory_path() / name;
  EXPECT_EQ(tq520::test::read_file(file), "two words\n\n3\"4\nend\n");
  fs::remove(file);
}

// 259 is also what Windows reports for a process still running; the process handle,
// not the code, tells that the program has ended, and the code comes whole.
TEST(Windows, ExitCode259IsReportedWhole) {
  const auto t0 = std::chrono::steady_clock::now();
  const auto r = Start_Program(test::test_child_program(), "exit 259", false, 10s);
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.exitCode, 259);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s) << "not taken for a running program";
}

// The echo client of the system's ICMP service: one reply from the loopback address,
// the size of an ICMP echo reply carrying the data.
TEST(Windows, EchoToLoopbackThroughTheSystemService) {
  auto echo = make_system_icmp_echo_client();
  std::string error;
  ASSERT_TRUE(echo->send(Ipv4Address{127, 0, 0, 1}, 0, "127.0.0.1", error)) << error;
  EXPECT_EQ(echo->poll(2000ms), 8u + 9u);
  EXPECT_EQ(echo->poll(0ms), 0u) << "one request, one reply";
  ASSERT_TRUE(echo->send(Ipv4Address{127, 0, 0, 1}, 1, "second", error)) << error;
  EXPECT_EQ(echo->poll(2000ms), 8u + 6u);
}
