// The Modbus Probe window on the example project, pointed at a libmodbus server the test
// starts on 127.0.0.1: what it announces before starting, the verdicts in their
// colours, the chosen request's values and bytes, Cancel, and the saved report.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <memory>

#include "../app/GuiTestSupport.hpp"
#include "core/app/Settings.hpp"
#include "core/probe/LoopbackServers.hpp"
#include "core/probe/ProbeFixtures.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/app/TFVantoreFirmWare.hpp"
#include "gui/tools/DataMapView.hpp"
#include "gui/tools/TFModbusProbe.hpp"
#include "support/TempDir.hpp"

using namespace tq520;
using namespace tq520::test;
namespace fs = std::filesystem;

namespace {

// Verdict colours as the list draws them, compared exactly by RGB: green for an answer, amber for
// a Modbus exception, red for a refused connection, grey for the request cut off by Cancel.
const QColor kGreen(0, 110, 40), kAmber(176, 112, 0), kRed(190, 20, 20), kGrey(96, 96, 96);

// Each test copies the example project into a temporary PROJECTS folder; open then saves settings
// naming a project and builds the main window on that folder, so the probe reads the project named
// there.
class ModbusProbeWindow : public GuiTest {
 protected:
  void SetUp() override {
    guard_loopback();
    fs::create_directories(dir.path() / "PROJECTS");
    // Demo_Plant is copied for every test; VerdictColoursAndCancel adds its own Plant project
    // beside it.
    fs::copy(fs::path(TQ520_SOURCE_DIR) / "examples" / "Demo_Plant", dir.path() / "PROJECTS" / "Demo_Plant");
  }
  // Opens the main window on the project and the probe from its button.
  TFModbusProbe& open(const std::string& projectName) {
    AppSettings s;
    s.projectName = projectName;
    EXPECT_TRUE(Save_Setting(s, dir.path() / "Vantor.xml"));
    w = std::make_unique<TFVantoreFirmWare>(dir.path());
    w->show();
    auto* b = w->findChild<QAbstractButton*>(QStringLiteral("Btn_Modbus_Probe"));
    EXPECT_TRUE(b && b->isEnabled());
    // A missing button is recorded as a failure by the EXPECT above, and the probe is still
    // returned so the test can go on.
    if (b) QTest::mouseClick(b, Qt::LeftButton);
    return w->modbusProbe();
  }
  static void start(TFModbusProbe& p) {
    QTest::mouseClick(p.findChild<QPushButton*>(QStringLiteral("Btn_Start")), Qt::LeftButton);
  }
  // Returns true at once when nothing runs, since probeFinished is not emitted again for a run
  // that has ended; otherwise waits up to 20 s and returns false on timeout.
  static bool finish(TFModbusProbe& p) {
    if (!p.running()) return true;
    QSignalSpy done(&p, &TFModbusProbe::probeFinished);
    return done.wait(20000);
  }
  // Scans the 1536 bytes of the data memory in order, so the result is ascending and compares
  // directly with a hand-built vector.
  static std::vector<int> outlined(const TFModbusProbe& p) {
    std::vector<int> out;
    for (int b = 0; b < 1536; ++b)
      if (p.view()->isSelected(b)) out.push_back(b);
    return out;
  }

  TempDir dir;
  std::unique_ptr<TFVantoreFirmWare> w;
};

TEST_F(ModbusProbeWindow, ExampleProjectOnALocalServer) {
  // The server starts before the window, so its port is known when the address to send to is
  // typed.
  LibmodbusServer server;
  TFModbusProbe& p = open("Demo_Plant");
  ASSERT_TRUE(p.isVisible());
  EXPECT_EQ(ss(p.windowTitle()), "Modbus Probe - Demo_Plant");
  // Before anything is sent: how many requests go to how many slaves, and nothing else.
  EXPECT_EQ(ss(p.planLabel()->text()),
            "8 requests to 4 slaves, one at a time and at most 10 a second. Write requests are never "
            "sent: the registers or coils each would write are read back.");
  // Opening the probe and showing its plan sends nothing to the server.
  EXPECT_TRUE(server.functions().empty());
  const std::string target = "127.0.0.1:" + std::to_string(server.port());
  QTest::keyClicks(p.redirect(), qs(target));
  EXPECT_NE(ss(p.planLabel()->text()).find("Every request goes to " + target + " instead of its slave."),
            std::string::npos);

  start(p);
  ASSERT_TRUE(finish(p));
  QListWidget* list = p.requestList();
  ASSERT_EQ(list->count(), 8);
  EXPECT_EQ(ss(list->item(0)->text()), "Modbus Read, row 1 \"PLC process values\" - answered");
  EXPECT_EQ(ss(list->item(6)->text()), "Modbus Write, row 3 \"Recipe block\" - answered");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list->item(i)->foreground().color(), kGreen) << i;
  EXPECT_EQ(ss(p.summary()->text()), "Answered: 8   Exceptions: 0   No answer: 0   Not sent: 0   Cancelled: 0");
  // Both write rows are answered, yet the server counts no writes: they are read back instead.
  EXPECT_EQ(server.writes(), 0);

  // The chosen request: its values, and its bytes outlined in the picture.
  list->setCurrentRow(0);
  std::string details = ss(p.details()->toPlainText());
  EXPECT_NE(details.find("Registers (hexadecimal): 1000 1001 1002 1003 1004 1005 1006 1007 1008 1009"),
            std::string::npos)
      << details;
  std::vector<int> bytes;
  // Row 1 reads 10 registers of 2 bytes each from Position 200, so bytes 200..219 are outlined.
  for (int b = 200; b <= 219; ++b) bytes.push_back(b);
  EXPECT_EQ(outlined(p), bytes);
  list->setCurrentRow(2);  // Door contacts: 8 inputs from Position 230, Start Bit 3
  details = ss(p.details()->toPlainText());
  EXPECT_NE(details.find("Statuses (first point first): 01010101"), std::string::npos) << details;
  EXPECT_NE(details.find("Lands in the data memory at bits 230.3..231.2 (Position 230, Start Bit 3)"),
            std::string::npos)
      << details;
  // Eight bits starting at bit 3 of byte 230 end at bit 2 of byte 231, so two bytes are outlined.
  EXPECT_EQ(outlined(p), (std::vector<int>{230, 231}));
  list->setCurrentRow(6);
  details = ss(p.details()->toPlainText());
  EXPECT_NE(details.find("read back with function 3 in place of function 16: nothing is written"), std::string::npos)
      << details;
  EXPECT_NE(details.find("Taken from the data memory at bytes 320..327"), std::string::npos) << details;
  EXPECT_NE(details.find("Swap: yes   Swap Word: no"), std::string::npos) << details;

  const fs::path report = dir.path() / "probe.txt";
  std::string error;
  ASSERT_TRUE(p.saveReport(qs(report.string()), &error)) << error;
  const std::string saved = read_file(report);
  // rfind with position 0 matches only at the start: the report opens with the plan text.
  EXPECT_EQ(saved.rfind("8 requests to 4 slaves", 0), 0u) << saved;
  EXPECT_NE(saved.find("Registers (hexadecimal): 1014\n"), std::string::npos) << saved;  // write row 1
  EXPECT_NE(saved.find("Answered: 8   Exceptions: 0"), std::string::npos) << saved;
}

TEST_F(ModbusProbeWindow, VerdictColoursAndCancel) {
  LibmodbusServer server;
  LibmodbusServer silent(LibmodbusServer::Mode::Silent);
  // Builds the attribute text that points a row at a loopback port.
  const auto at = [](std::uint16_t port) {
    return "IP_Address=\"127.0.0.1\" Port=\"" + std::to_string(port) + "\" ";
  };
  // In PROJECTS/Plant: an answer, an exception, a refused port, then a slave that never
  // answers and one more request.
  TempDir unused;
  // Five read rows: answered, exception on address 999, a port with nothing listening, the silent
  // server, and one more to the answering server.
  const fs::path made = probe_project(
      unused,
      probe_read_row(at(server.port())) + probe_read_row(at(server.port()) + "Address=\"999\" NPoint=\"2\"") +
          probe_read_row(at(free_loopback_port())) + probe_read_row(at(silent.port())) +
          probe_read_row(at(server.port())),
      "");
  fs::copy(made, dir.path() / "PROJECTS" / "Plant", fs::copy_options::recursive);
  TFModbusProbe& p = open("Plant");
  p.timeout()->setValue(60000);  // only Cancel ends the wait for the silent slave
  start(p);
  ASSERT_TRUE(p.running());
  EXPECT_FALSE(p.findChild<QPushButton*>(QStringLiteral("Btn_Start"))->isEnabled());
  // Waits until the silent server has received the fourth request, so Cancel lands while that
  // request is in flight and the fifth is still unsent.
  QTRY_VERIFY_WITH_TIMEOUT(!silent.functions().empty(), 20000);
  QTest::qWait(50);
  QTest::mouseClick(p.findChild<QPushButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
  // Cancel stops the run at once, without waiting for the worker.
  EXPECT_FALSE(p.running());
  EXPECT_TRUE(p.findChild<QPushButton*>(QStringLiteral("Btn_Start"))->isEnabled());
  QListWidget* list = p.requestList();
  ASSERT_EQ(list->count(), 5);
  EXPECT_EQ(list->item(0)->foreground().color(), kGreen);
  EXPECT_EQ(list->item(1)->foreground().color(), kAmber);
  EXPECT_EQ(ss(list->item(1)->text()), "Modbus Read, row 2 - exception 2: illegal data address");
  EXPECT_EQ(list->item(2)->foreground().color(), kRed);
  EXPECT_EQ(ss(list->item(2)->text()), "Modbus Read, row 3 - connection refused");
  EXPECT_EQ(list->item(3)->foreground().color(), kGrey);
  EXPECT_EQ(ss(list->item(4)->text()), "Modbus Read, row 5 - cancelled: not sent");
  // What the worker reports after Cancel changes nothing, and nothing more is sent.
  QTest::qWait(300);
  EXPECT_EQ(ss(list->item(4)->text()), "Modbus Read, row 5 - cancelled: not sent");
  // The silent server got only the fourth request; the answering server got rows 1 and 2, and row
  // 5 never reached it.
  EXPECT_EQ(silent.functions().size(), 1u);
  EXPECT_EQ(server.functions().size(), 2u);
}

TEST_F(ModbusProbeWindow, AnAddressToSendToThatIsNotOneStartsNothing) {
  TFModbusProbe& p = open("Demo_Plant");
  QTest::keyClicks(p.redirect(), QStringLiteral("localhost:1502"));
  // The plan label flags a host name before Start is pressed.
  EXPECT_NE(ss(p.planLabel()->text()).find("must be an IPv4 address and a port"), std::string::npos);
  start(p);
  EXPECT_FALSE(p.running());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "error");
  EXPECT_EQ(boxes.shown[0].text, "The address to send to must be an IPv4 address and a port, such as 127.0.0.1:1502.");
  // No request was run, so no row carries a verdict after " - ".
  for (int i = 0; i < p.requestList()->count(); ++i)
    EXPECT_EQ(ss(p.requestList()->item(i)->text()).find(" - "), std::string::npos);
}

}  // namespace
