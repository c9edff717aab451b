// The update dialog driven offscreen: texts, prefill, the dot key, the check with a
// fake echo client, and the whole road from "Update Device" to the stand-in updater.
// Every address in here is a loopback address.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "core/app/AppState.hpp"
#include "core/platform/Executable.hpp"
#include "core/image/ChangesText.hpp"
#include "core/update/SentImages.hpp"
#include "core/update/UpdaterFile.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "support/ExampleProject.hpp"
#include "support/FakeEcho.hpp"
#include "support/GuiApp.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/update/TFBoot.hpp"
#include "gui/update/TFChanges.hpp"
#include "gui/update/UpdateDevice.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tq520;

namespace {

using test::FakeBoxes;
using test::FakeEcho;

// Answers the change summary before the update dialog as told, keeping what it was shown.
class FakeReview : public ChangeReview {
 public:
  bool answer = true;
  std::vector<update::SinceLastUpdate> shown;
  bool review(AppState&, const update::SinceLastUpdate& changes, QWidget*) override {
    shown.push_back(changes);
    return answer;
  }
};

class TFBootTest : public ::testing::Test {
 protected:
  AppState app;
  FakeBoxes boxes;
  FakeReview review;
  fs::path root;

  void SetUp() override {
    test::app();
    root = fs::temp_directory_path() /
           (std::string("tq520 boot ") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    app.exeDir = root;
    app.layout = portable_layout(root);
    app.masterDir = root / "MASTER";
    app.projectsDir = root / "PROJECTS";
    app.projectDir = app.projectsDir / "Plant A";
    fs::create_directories(app.masterDir);
    fs::create_directories(app.projectDir / "bin");
    Fill_English_Texts(app.texts);
    setMessageBoxes(&boxes);
    setChangeReview(&review);
  }
  void TearDown() override {
    setChangeReview(&test::continuing_review());
    setMessageBoxes(nullptr);
    fs::remove_all(root);
  }

  template <typename W>
  static W* child(TFBoot& boot, const char* name) {
    W* w = boot.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static QLineEdit* ip(TFBoot& boot, int i) {
    return child<QLineEdit>(boot, ("E_IP" + std::to_string(i)).c_str());
  }
  static std::vector<std::string> ip_texts(TFBoot& boot) {
    std::vector<std::string> v;
    for (int i = 1; i <= 4; ++i) v.push_back(ss(ip(boot, i)->text()));
    return v;
  }
  // A stand-in updater beside the executable: a shell script of one line.
  void install_updater(const std::string& script) {
    const fs::path program = update::updater_program(root);
    std::ofstream(program) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  // The dialog with a device that answers and the address typed, shown.
  std::unique_ptr<TFBoot> answering_boot(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto boot = std::make_unique<TFBoot>(app);
    boot->setEchoClient(std::make_unique<FakeEcho>(FakeEcho::Answer));
    boot->setUpdaterLimit(limit);
    boot->show();
    type_address(*boot, "127", "0", "0", "1");
    return boot;
  }
  static void type_address(TFBoot& boot, const char* a, const char* b, const char* c, const char* d) {
    ip(boot, 1)->setText(a);
    ip(boot, 2)->setText(b);
    ip(boot, 3)->setText(c);
    ip(boot, 4)->setText(d);
  }
};

const update::PingTiming kShort{30ms, 150ms, 10ms};

}  // namespace

TEST_F(TFBootTest, ShowsItsTextsInAFixedWindow) {
  TFBoot boot(app);
  boot.show();
  EXPECT_EQ(ss(boot.windowTitle()), "Update Device by Ethernet (UDP)");
  EXPECT_EQ(ss(child<QLabel>(boot, "L_SW_Code")->text()), "SWTQ520");
  EXPECT_EQ(ss(child<QLabel>(boot, "L_SW_Desc")->text()), "Update Device Using the Ethernet Port");
  EXPECT_EQ(ss(child<QLabel>(boot, "L_IP_Address")->text()), "Insert the IP Address of Device");
  EXPECT_EQ(ss(ip(boot, 2)->toolTip()), "Insert second byte of IP Address");
  EXPECT_EQ(ss(child<QLabel>(boot, "L_Update_Option")->text()), "Select Update Options");
  auto* options = child<QComboBox>(boot, "CB_Update_Options");
  ASSERT_EQ(options->count(), 3);
  EXPECT_EQ(ss(options->itemText(0)), "Firmware + Configuration");
  EXPECT_EQ(ss(options->itemText(1)), "Firmware");
  EXPECT_EQ(ss(options->itemText(2)), "Configuration");
  EXPECT_EQ(ss(child<QCheckBox>(boot, "CB_Update_Option_Read_Back")->text()), "Read Back");
  EXPECT_EQ(ss(child<QPushButton>(boot, "Btn_Cancel")->text()), "Cancel");
  EXPECT_EQ(ss(child<QPushButton>(boot, "Btn_Update")->text()), "Execute Update Firmware");
  // The hints, element by element.
  const std::vector<std::pair<const char*, const char*>> hints = {
      {"E_IP1", "Insert first byte of IP Address"},
      {"E_IP2", "Insert second byte of IP Address"},
      {"E_IP3", "Insert third byte of IP Address"},
      {"E_IP4", "Insert fourth byte of IP Address"},
      {"CB_Update_Options", "Select the operation to do in update"},
      {"CB_Update_Option_Read_Back",
       "Enable or disable the possibility to read back the Firmware/Configuration"},
      {"Btn_Cancel", "Exit without to do the Update"},
      {"Btn_Update", "Start the update of Device"},
  };
  for (const auto& [name, hint] : hints)
    EXPECT_EQ(ss(child<QWidget>(boot, name)->toolTip()), hint) << name;
  EXPECT_EQ(boot.size(), QSize(449, 230));
  EXPECT_EQ(child<QWidget>(boot, "P_Title")->height(), 69);
  EXPECT_EQ(child<QWidget>(boot, "P_IP_Address")->y(), 69);
  EXPECT_EQ(child<QWidget>(boot, "P_Options")->y(), 69 + 49);
  EXPECT_EQ(child<QWidget>(boot, "P_Button")->y(), 69 + 49 + 72);

  // Set_Lang twice leaves the window as once: still three options.
  boot.Set_Lang();
  boot.Set_Lang();
  EXPECT_EQ(options->count(), 3);
}

// The saved address fills the edits only when all four parts are octets; otherwise the
// edits keep what they showed before.
TEST_F(TFBootTest, PrefillFromTheSavedAddress) {
  TFBoot boot(app);
  struct Case {
    std::string saved;
    std::vector<std::string> edits;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1", {"127", "0", "0", "1"}},
      {" 127 . 0 . 0 . 002 ", {"127", "0", "0", "002"}},
      {"192.168.300.1", {"127", "0", "0", "002"}},
      {"127.0.0", {"127", "0", "0", "002"}},
      {"", {"127", "0", "0", "002"}},
      {"127.1.2.3", {"127", "1", "2", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    app.settings.lastIpAddress = c.saved;
    boot.show();
    EXPECT_EQ(ip_texts(boot), c.edits);
    boot.hide();
  }
}

TEST_F(TFBootTest, OptionsComeFromTheRunAndAreKeptOnlyWhenAnUpdateStarts) {
  app.settings.updateOptionIndex = 2;
  app.settings.updateReadBack = false;
  app.settings.lastIpAddress = "127.0.0.1";
  TFBoot boot(app);
  boot.show();
  auto* options = child<QComboBox>(boot, "CB_Update_Options");
  auto* readBack = child<QCheckBox>(boot, "CB_Update_Option_Read_Back");
  EXPECT_EQ(options->currentIndex(), 2);
  EXPECT_FALSE(readBack->isChecked());

  // Changed and cancelled: nothing is remembered.
  options->setCurrentIndex(1);
  readBack->setChecked(true);
  type_address(boot, "127", "0", "0", "9");
  QTest::mouseClick(child<QPushButton>(boot, "Btn_Cancel"), Qt::LeftButton);
  EXPECT_FALSE(boot.isVisible());
  EXPECT_EQ(app.settings.updateOptionIndex, 2);
  EXPECT_FALSE(app.settings.updateReadBack);
  EXPECT_EQ(app.settings.lastIpAddress, "127.0.0.1");
  boot.show();
  EXPECT_EQ(options->currentIndex(), 2);
  EXPECT_FALSE(readBack->isChecked());
}

TEST_F(TFBootTest, DotKeyMovesToTheNextEditWithoutTyping) {
  app.settings.lastIpAddress = "127.0.0.1";
  TFBoot boot(app);
  boot.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&boot));
  EXPECT_TRUE(ip(boot, 1)->hasFocus());

  ip(boot, 2)->setFocus();
  QTest::keyClick(ip(boot, 2), Qt::Key_Period);
  EXPECT_TRUE(ip(boot, 3)->hasFocus());
  EXPECT_EQ(ip_texts(boot), (std::vector<std::string>{"127", "0", "0", "1"}));

  // In the last edit it does nothing at all.
  ip(boot, 4)->setFocus();
  QTest::keyClick(ip(boot, 4), '.');
  EXPECT_TRUE(ip(boot, 4)->hasFocus());
  EXPECT_EQ(ip_texts(boot), (std::vector<std::string>{"127", "0", "0", "1"}));

  // Other keys are typed as usual.
  QTest::keyClick(ip(boot, 4), '5');
  EXPECT_EQ(ss(ip(boot, 4)->text()), "15");
}

// A failed check tells why, writes nothing, starts nothing and remembers nothing.
TEST_F(TFBootTest, FailedCheckShowsItsMessage) {
  struct Case {
    const char* name;
    FakeEcho::Act act;
    const char* octet2;
    test::RecordedBox box;
  };
  const std::vector<Case> cases = {
      {"never answers", FakeEcho::Silent, "0", {"warning", "Device Not Found!"}},
      {"request fails", FakeEcho::Fail, "0", {"error", "Error!!! Check the Ip Address"}},
      {"empty octet", FakeEcho::Answer, "", {"error", "Error!!! Check the Ip Address"}},
      {"octet above 255", FakeEcho::Answer, "256", {"error", "Error!!! Check the Ip Address"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.settings.lastIpAddress = "127.0.0.1";
    app.settings.updateOptionIndex = 0;
    boxes.shown.clear();
    TFBoot boot(app);
    auto echo = std::make_unique<FakeEcho>(c.act);
    FakeEcho* fake = echo.get();
    boot.setEchoClient(std::move(echo));
    boot.setPingTiming(kShort);
    boot.show();
    type_address(boot, "127", c.octet2, "0", "3");
    child<QComboBox>(boot, "CB_Update_Options")->setCurrentIndex(2);
    QTest::mouseClick(child<QPushButton>(boot, "Btn_Update"), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, c.box.kind);
    EXPECT_EQ(boxes.shown[0].text, c.box.text);
    EXPECT_FALSE(fs::exists(root / "Ethernet_Update.xml"));
    EXPECT_EQ(app.settings.lastIpAddress, "127.0.0.1");
    EXPECT_EQ(app.settings.updateOptionIndex, 0);
    EXPECT_TRUE(boot.isVisible());
    if (c.act == FakeEcho::Silent) {
      EXPECT_EQ(boot.ping_res, 2);
      EXPECT_GE(fake->sends, 2);  // tried again after the first silence; more on an idle machine
    }
    if (std::string(c.octet2).empty() || std::string(c.octet2) == "256") {
      EXPECT_EQ(fake->sends, 0);
    }
  }
}

// Without a firmware file in MASTER/ the dialog starts on "Configuration" rather than on
// an option that would send the missing file; with one, the option of the run stands.
TEST_F(TFBootTest, WithoutFirmwareConfigurationIsPreselected) {
  struct Case {
    bool firmware;
    int remembered;
    int shown;
  };
  const Case cases[] = {
      {false, update::kFirmwareAndConfiguration, update::kConfigurationOnly},
      {false, update::kFirmwareOnly, update::kConfigurationOnly},
      {false, update::kConfigurationOnly, update::kConfigurationOnly},
      {true, update::kFirmwareAndConfiguration, update::kFirmwareAndConfiguration},
      {true, update::kFirmwareOnly, update::kFirmwareOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.firmware) + " " + std::to_string(c.remembered));
    fs::remove(app.masterDir / "SimTQ520.sim");
    if (c.firmware) std::ofstream(app.masterDir / "SimTQ520.sim", std::ios::binary) << "fw";
    app.settings.updateOptionIndex = c.remembered;
    TFBoot boot(app);
    boot.show();
    EXPECT_EQ(child<QComboBox>(boot, "CB_Update_Options")->currentIndex(), c.shown);
    EXPECT_EQ(app.settings.updateOptionIndex, c.remembered) << "showing remembers nothing";
  }
  // A folder of the firmware's name is no firmware.
  fs::remove(app.masterDir / "SimTQ520.sim");
  fs::create_directory(app.masterDir / "SimTQ520.sim");
  app.settings.updateOptionIndex = update::kFirmwareOnly;
  TFBoot boot(app);
  boot.show();
  EXPECT_EQ(child<QComboBox>(boot, "CB_Update_Options")->currentIndex(), update::kConfigurationOnly);
}

// While the check runs the window answers, but the update button is off; closing the
// window stops the check quietly: nothing written, nothing remembered.
TEST_F(TFBootTest, ClosingTheWindowDuringTheCheckStopsIt) {
  app.settings.lastIpAddress = "127.0.0.1";
  TFBoot boot(app);
  boot.setEchoClient(std::make_unique<FakeEcho>(FakeEcho::Silent));  // 5 s of silence
  boot.show();
  type_address(boot, "127", "0", "0", "4");
  bool buttonWasOff = false;
  QTimer::singleShot(100, &boot, [&] {
    buttonWasOff = !child<QPushButton>(boot, "Btn_Update")->isEnabled();
    QTest::mouseClick(child<QPushButton>(boot, "Btn_Cancel"), Qt::LeftButton);
  });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(boot.Btn_UpdateClick());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
  EXPECT_TRUE(buttonWasOff);
  EXPECT_TRUE(child<QPushButton>(boot, "Btn_Update")->isEnabled());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(fs::exists(root / "Ethernet_Update.xml"));
  EXPECT_EQ(app.settings.lastIpAddress, "127.0.0.1");
}

// An answering device: the values are remembered and the parameter file is written
// beside the executable, even when no updater is there to run.
TEST_F(TFBootTest, AnsweringDeviceWritesTheParameterFile) {
  app.settings.lastIpAddress = "127.0.0.1";
  TFBoot boot(app);
  boot.setEchoClient(std::make_unique<FakeEcho>(FakeEcho::Answer));
  boot.show();
  type_address(boot, "127", "0", "0", "7");
  child<QComboBox>(boot, "CB_Update_Options")->setCurrentIndex(2);
  child<QCheckBox>(boot, "CB_Update_Option_Read_Back")->setChecked(false);
  EXPECT_TRUE(boot.Btn_UpdateClick());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(boot.ping_res, 1);
  EXPECT_EQ(app.settings.lastIpAddress, "127.0.0.7");
  EXPECT_EQ(app.settings.updateOptionIndex, 2);
  EXPECT_FALSE(app.settings.updateReadBack);
  EXPECT_TRUE(boot.isVisible()) << "the dialog stays open";

  const auto read = update::read_updater_parameters(root / "Ethernet_Update.xml");
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.parameters.ipAddress, "127.0.0.7");
  ASSERT_EQ(read.parameters.operations.size(), 2u);
  EXPECT_EQ(read.parameters.operations[0].fileName, app.projectDir / "bin" / "bank1.bin");
  EXPECT_FALSE(read.parameters.operations[0].readBack);
}

// Boxes holding blanks, a sign or leading zeros pass the check as numbers; the updater
// and the saved address get the plain dotted form of the address that was checked.
TEST_F(TFBootTest, AddressIsHandedOnInThePlainDottedFormThatWasChecked) {
  TFBoot boot(app);
  boot.setEchoClient(std::make_unique<FakeEcho>(FakeEcho::Answer));
  boot.show();
  type_address(boot, " 127", "+0", "00", "010 ");
  EXPECT_TRUE(boot.Btn_UpdateClick());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(app.settings.lastIpAddress, "127.0.0.10");
  const auto read = update::read_updater_parameters(root / "Ethernet_Update.xml");
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.parameters.ipAddress, "127.0.0.10");
}

// A compilation that aborts, or bank files that cannot be written, stop with the
// reason: no dialog, and the bank file of the last good compilation is kept.
TEST_F(TFBootTest, FailedCompilationStopsBeforeTheDialog) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* mentions;
  };
  const std::vector<Case> cases = {
      {"project file not well-formed",
       [&] { std::ofstream(app.projectDir / "ParGen.xml") << "<ParGen><broken>"; }, "ParGen.xml"},
      {"bank 2 cannot be written",
       [&] { fs::create_directories(app.projectDir / "bin" / "bank2.bin" / "in the way"); },
       "bank2.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(app.projectDir);
    fs::create_directories(app.projectDir / "bin");
    std::ofstream(app.projectDir / "bin" / "bank1.bin") << "old bank 1";
    c.arrange();
    boxes.shown.clear();
    TFBoot boot(app);
    bool dialogShown = false;
    QTimer::singleShot(0, &boot, [&] {
      dialogShown = boot.isVisible();
      boot.reject();
    });
    Update_Device(app, boot, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "error");
    EXPECT_NE(boxes.shown[0].text.find(c.mentions), std::string::npos) << boxes.shown[0].text;
    std::ifstream in(app.projectDir / "bin" / "bank1.bin");
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "old bank 1");
  }
}

// A project the editors' checks would refuse is not compiled unasked: the first problems
// are shown with the question, No (the default) stops before anything is written, Yes
// compiles and opens the dialog as before.
TEST_F(TFBootTest, UpdateDeviceAsksBeforeCompilingWhatTheChecksRefuse) {
  for (const auto& e : fs::directory_iterator(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant"))
    if (e.path().extension() == ".xml") fs::copy_file(e.path(), app.projectDir / e.path().filename());
  std::ofstream(app.projectDir / "ModbusTCPM_SetAccess.xml")
      << "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read>"
         "<row Enable=\"Y\" IP_Address=\"10.0.0.1\" Port=\"502\" Slave_ID=\"1\" "
         "Type=\"Holding Register\" Address=\"0\" NPoint=\"126\" PollTime=\"100\" "
         "MaxError=\"0\" Position=\"0\" Bit=\"\" Swap=\"N\" SwapWord=\"N\" "
         "Index_Topic=\"-1\" Mnemonic=\"\"/>"
         "</Modbus_Read><Modbus_Write/></PROFINET_Master_to_Modbus_TCP_Master>";
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    boxes.shown.clear();
    boxes.answer = yes;
    TFBoot boot(app);
    bool dialogShown = false;
    QTimer::singleShot(0, &boot, [&] {
      dialogShown = boot.isVisible();
      boot.reject();
    });
    Update_Device(app, boot, nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "yesNo");
    EXPECT_EQ(boxes.shown[0].text,
              "The project has problems that its editors would refuse:\n"
              "- ModbusTCPM_SetAccess.xml:modbus-read:1:NPoint: Error row 1!! [Modbus Read] NPoint "
              "must be between 1 and 125\n\n"
              "Compile the images anyway?");
    EXPECT_EQ(dialogShown, yes);
    EXPECT_EQ(fs::exists(app.projectDir / "bin" / "bank1.bin"), yes);
  }
}

// The whole road offscreen: compile, the dialog with 127.0.0.1 typed, the real echo,
// the parameter file, the stand-in updater run and its exit observed through its log.
TEST_F(TFBootTest, WholeRoadToTheStandInUpdater) {
  {
    auto probe = make_system_icmp_echo_client();
    std::string error;
    if (!probe->send(Ipv4Address{127, 0, 0, 1}, 0, "probe", error))
      GTEST_SKIP() << "no ICMP socket on this machine: " << error;
  }
  // The example project, compiled on the way.
  for (const auto& e : fs::directory_iterator(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant"))
    if (e.path().extension() == ".xml") fs::copy_file(e.path(), app.projectDir / e.path().filename());
  const std::string updater = executable_file_name(update::kUpdaterName);
  fs::copy_file(fs::path(TQ520_BIN_DIR) / updater, root / updater);
  std::ofstream(app.masterDir / "SimTQ520.sim", std::ios::binary) << std::string(64, '\x11');
  qputenv("TQ520_UPDATER_NO_WINDOW", "1");

  app.settings.lastIpAddress = "";
  TFBoot boot(app);
  boot.setUpdaterLimit(30s);
  bool started = false;
  bool shown = false;
  QTimer::singleShot(0, &boot, [&] {
    shown = boot.isVisible() && boot.Form_Type == 1;
    type_address(boot, "127", "0", "0", "1");
    QTest::mouseClick(child<QPushButton>(boot, "Btn_Update"), Qt::LeftButton);
    started = app.settings.lastIpAddress == "127.0.0.1";
    boot.reject();
  });
  const auto t0 = std::chrono::steady_clock::now();
  Update_Device(app, boot, nullptr);
  const auto took = std::chrono::steady_clock::now() - t0;

  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].kind << ": " << boxes.shown[0].text;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(started);
  EXPECT_LT(took, 20s) << "the updater ended long before the limit";
  EXPECT_EQ(fs::file_size(app.projectDir / "bin" / "bank1.bin"), 2048u);
  // The window program compiles exactly what tq520 compile does: the example's
  // golden images, byte for byte.
  const auto bytes = [](const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
  };
  const fs::path golden = fs::path(TQ520_SOURCE_DIR) / "tests/core/image/golden/Demo_Plant";
  EXPECT_EQ(bytes(app.projectDir / "bin" / "bank1.bin"), bytes(golden / "bank1.bin"));
  EXPECT_EQ(bytes(app.projectDir / "bin" / "bank2.bin"), bytes(golden / "bank2.bin"));

  const auto read = update::read_updater_parameters(root / "Ethernet_Update.xml");
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.parameters.ipAddress, "127.0.0.1");
  EXPECT_EQ(read.parameters.operations.size(), 3u);

  std::ifstream in(root / "Ethernet_Update.log");
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(log.find("All 3 operations checked"), std::string::npos) << log;
  EXPECT_NE(log.find("2048 bytes"), std::string::npos) << log;
  const auto bank2Size = fs::file_size(app.projectDir / "bin" / "bank2.bin");
  EXPECT_GT(bank2Size, 32768u + 36u);
  EXPECT_NE(log.find(std::to_string(bank2Size) + " bytes"), std::string::npos) << log;
  EXPECT_NE(log.find("Exit code: 0"), std::string::npos) << log;
}

// After the updater returns, the status line says how it went: finished, failed with its
// exit code and its log, still running at the limit, or not started. While it runs the
// line says so, the cursor is busy and Cancel is greyed.
TEST_F(TFBootTest, StatusLineReportsTheUpdatersOutcome) {
  if (executable_file_name("x") != "x")
    GTEST_SKIP() << "the stand-in updaters of this test are shell scripts, which Windows does not run";
  const fs::path program = update::updater_program(root);
  const std::string log = (root / "Ethernet_Update.log").string();
  struct Case {
    const char* script;  // nullptr: no updater beside the executable
    std::chrono::milliseconds limit;
    std::string status;
    bool failed;
  } cases[] = {
      {"sleep 0.6; exit 0", 10s, "The update has finished.", false},
      {"sleep 0.6; exit 3", 10s, "The update failed with exit code 3. Its log: " + log, true},
      {"sleep 3", 300ms,
       "The updater is still running after 1 s; the device may not be updated yet.", true},
      {nullptr, 10s, "The updater could not be started: " + program.string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script ? c.script : "no updater");
    fs::remove(program);
    if (c.script) {
      std::ofstream(program) << "#!/bin/sh\n" << c.script << "\n";
      fs::permissions(program, fs::perms::owner_all);
    }
    TFBoot boot(app);
    boot.setEchoClient(std::make_unique<FakeEcho>(FakeEcho::Answer));
    boot.setUpdaterLimit(c.limit);
    boot.show();
    type_address(boot, "127", "0", "0", "1");
    auto* status = child<QLabel>(boot, "L_Update_Status");
    auto* panel = child<QWidget>(boot, "P_Status");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(boot.height(), 230);

    std::string whileRunning;
    bool cancelGreyed = false, busyCursor = false;
    QTimer::singleShot(200, &boot, [&] {
      whileRunning = ss(status->text());
      cancelGreyed = !child<QPushButton>(boot, "Btn_Cancel")->isEnabled();
      busyCursor = QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    EXPECT_TRUE(boot.Btn_UpdateClick());
    if (c.script) {
      EXPECT_EQ(whileRunning, "Updating the device\u2026");
      EXPECT_TRUE(cancelGreyed);
      EXPECT_TRUE(busyCursor);
    }
    EXPECT_EQ(ss(status->text()), c.status);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(boot.height(), 230 + panel->height());
    EXPECT_TRUE(child<QPushButton>(boot, "Btn_Cancel")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(status->palette().color(QPalette::WindowText) == QColor(176, 0, 0), c.failed);

    // The next showing starts without it.
    boot.hide();
    boot.show();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(boot.height(), 230);
  }
}

// The status line follows a language change, like every other text of the dialog.
TEST_F(TFBootTest, StatusLineFollowsTheLanguage) {
  if (executable_file_name("x") != "x")
    GTEST_SKIP() << "the stand-in updaters of this test are shell scripts, which Windows does not run";
  const fs::path program = update::updater_program(root);
  std::ofstream(program) << "#!/bin/sh\nexit 0\n";
  fs::permissions(program, fs::perms::owner_all);
  TFBoot boot(app);
  boot.setEchoClient(std::make_unique<FakeEcho>(FakeEcho::Answer));
  boot.show();
  type_address(boot, "127", "0", "0", "1");
  EXPECT_TRUE(boot.Btn_UpdateClick());
  ASSERT_TRUE(Load_Language_File(app.texts, fs::path(TQ520_SOURCE_DIR) / "LANGUAGE" / "Italiano.lng"));
  boot.Set_Lang();
  EXPECT_EQ(ss(child<QLabel>(boot, "L_Update_Status")->text()), "Aggiornamento completato.");
}

namespace {

std::string file_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

void replace_in(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = file_bytes(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

// The road of two updates of the example: the first says it is the first and keeps what
// it sent; after one device's key and one Modbus request are changed, the second shows
// exactly those two changes before the update dialog. Cancel there writes nothing.
TEST_F(TFBootTest, UpdateDeviceShowsTheChangesSinceTheLastUpdate) {
  if (executable_file_name("x") != "x")
    GTEST_SKIP() << "the stand-in updater of this test is a shell script, which Windows does not run";
  test::copy_example_project(app.projectDir);
  install_updater("exit 0");
  app.settings.updateOptionIndex = update::kConfigurationOnly;

  auto update_once = [&](bool* dialogShown) {
    *dialogShown = false;
    TFBoot boot(app);
    boot.setEchoClient(std::make_unique<FakeEcho>(FakeEcho::Answer));
    QTimer::singleShot(0, &boot, [&] {
      *dialogShown = boot.isVisible();
      type_address(boot, "127", "0", "0", "1");
      boot.Btn_UpdateClick();
      boot.reject();
    });
    Update_Device(app, boot, nullptr);
  };
  bool shown = false;
  update_once(&shown);
  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
  ASSERT_EQ(review.shown.size(), 1u);
  EXPECT_EQ(review.shown[0].state, update::SinceLastUpdate::State::FirstUpdate);
  EXPECT_TRUE(shown);
  const fs::path sent = app.projectDir / "bin" / "sent";
  EXPECT_EQ(file_bytes(sent / "bank1.bin"), file_bytes(app.projectDir / "bin" / "bank1.bin"));
  EXPECT_EQ(file_bytes(sent / "bank2.bin"), file_bytes(app.projectDir / "bin" / "bank2.bin"));
  const auto record = update::read_sent_record(app.projectDir);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->deviceAddress, "127.0.0.1");
  EXPECT_EQ(record->operation, "Configuration");
  EXPECT_EQ(record->dateTime.size(), 20u) << record->dateTime;

  replace_in(app.projectDir / "LoRaWAN_Gateway.xml", "NetworkSessionKey=\"0F1E2D3C4B5A69788796A5B4C3D2E1F0\"",
             "NetworkSessionKey=\"0F1E2D3C4B5A69788796A5B4C3D2E1FF\"");
  replace_in(app.projectDir / "ModbusTCPM_SetAccess.xml", "PollTime=\"2000\"", "PollTime=\"2500\"");
  const std::string bank1Before = file_bytes(app.projectDir / "bin" / "bank1.bin");
  const std::string bank2Before = file_bytes(app.projectDir / "bin" / "bank2.bin");

  // Cancel in the summary: no dialog, the bank files as they were.
  review.answer = false;
  update_once(&shown);
  EXPECT_FALSE(shown);
  EXPECT_EQ(file_bytes(app.projectDir / "bin" / "bank2.bin"), bank2Before);
  ASSERT_EQ(review.shown.size(), 2u);
  const update::SinceLastUpdate& second = review.shown[1];
  EXPECT_EQ(second.state, update::SinceLastUpdate::State::Compared);
  EXPECT_EQ(image::changes_text(app.texts, second.changes, false),
            "1 device changed, 1 Modbus request changed\n"
            "\n"
            "Devices\n"
            "  Device 70B3D57ED0041A04 \"Level-04\": changed\n"
            "    network_session_key: changed\n"
            "Modbus requests\n"
            "  Modbus request 127.0.0.53, slave 4, read input registers, address 30: changed\n"
            "    poll_time_ms: 2000 \u2192 2500\n");

  // Continue: the update goes on and the new images become the sent ones.
  review.answer = true;
  update_once(&shown);
  EXPECT_TRUE(shown);
  EXPECT_NE(file_bytes(sent / "bank2.bin"), bank2Before);
  EXPECT_EQ(file_bytes(sent / "bank2.bin"), file_bytes(app.projectDir / "bin" / "bank2.bin"));
  EXPECT_EQ(file_bytes(sent / "bank1.bin"), bank1Before) << "neither change touches bank 1";
}

// Only an update of the configuration that the updater reports as finished replaces the
// kept images; a failed, timed-out or firmware-only update leaves the previous copy.
TEST_F(TFBootTest, SentImagesAreKeptOnlyAfterASuccessfulConfigurationUpdate) {
  if (executable_file_name("x") != "x")
    GTEST_SKIP() << "the stand-in updaters of this test are shell scripts, which Windows does not run";
  const fs::path sent = app.projectDir / "bin" / "sent";
  std::ofstream(app.projectDir / "bin" / "bank1.bin", std::ios::binary) << std::string(2048, '\x01');
  std::ofstream(app.projectDir / "bin" / "bank2.bin", std::ios::binary) << std::string(40000, '\x02');
  struct Case {
    const char* script;
    int option;
    std::chrono::milliseconds limit;
    bool kept;
  } cases[] = {
      {"exit 0", update::kConfigurationOnly, 10s, true},
      {"exit 0", update::kFirmwareAndConfiguration, 10s, true},
      {"exit 3", update::kConfigurationOnly, 10s, false},
      {"exit 0", update::kFirmwareOnly, 10s, false},
      {"sleep 3", update::kConfigurationOnly, 300ms, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + ", option " + std::to_string(c.option));
    fs::remove_all(sent);
    fs::create_directories(sent);
    std::ofstream(sent / "bank1.bin") << "previous";
    install_updater(c.script);
    const auto boot = answering_boot(c.limit);
    child<QComboBox>(*boot, "CB_Update_Options")->setCurrentIndex(c.option);
    EXPECT_TRUE(boot->Btn_UpdateClick());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(file_bytes(sent / "bank1.bin"), c.kept ? std::string(2048, '\x01') : "previous");
    EXPECT_EQ(fs::exists(sent / "sent.xml"), c.kept);
    if (c.kept) {
      EXPECT_EQ(file_bytes(sent / "bank2.bin"), std::string(40000, '\x02'));
      EXPECT_EQ(update::read_sent_record(app.projectDir)->operation,
                update::sent_operation_name(c.option));
    }
  }
}

// A copy that cannot be kept is said, and the update's own outcome stands.
TEST_F(TFBootTest, ASentCopyThatCannotBeKeptIsSaid) {
  if (executable_file_name("x") != "x")
    GTEST_SKIP() << "the stand-in updater of this test is a shell script, which Windows does not run";
  install_updater("exit 0");
  std::ofstream(app.projectDir / "bin" / "bank1.bin", std::ios::binary) << std::string(2048, '\x01');
  std::ofstream(app.projectDir / "bin" / "bank2.bin", std::ios::binary) << std::string(40000, '\x02');
  std::ofstream(app.projectDir / "bin" / "sent") << "a file where the folder belongs";
  const auto boot = answering_boot();
  EXPECT_TRUE(boot->Btn_UpdateClick());
  EXPECT_EQ(ss(child<QLabel>(*boot, "L_Update_Status")->text()), "The update has finished.");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "warning");
  EXPECT_EQ(boxes.shown[0].text.rfind("The update has finished, but the images sent could not be kept", 0), 0u)
      << boxes.shown[0].text;
  EXPECT_EQ(file_bytes(app.projectDir / "bin" / "sent"), "a file where the folder belongs");
}
